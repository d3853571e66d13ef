// Any text through the conversions that carry arguments in a URL path. Trocar hides / \ % # ' and
// Devolver brings them back on a text free of the five replacements; Normaliza_Lista keeps the
// number of items, fills only the blank ones and changes nothing the second time.

#include "fuzz/Fuzz.h"
#include "shared/Criptografa.h"
#include "shared/Funcoes.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString texto = TextOf(data, size);

    const QString trocado = Troca_Caracteres(texto, Mod_Trocar);
    for (QChar c : QStringLiteral("/\\%#'"))
        Requires(!trocado.contains(c), "Trocar leaves none of / \\ % # '");
    bool livre = true;
    for (QChar c : QStringLiteral("~^\u00b4`\u00ba"))
        livre = livre && !texto.contains(c);
    if (livre)
        Requires(Troca_Caracteres(trocado, Mod_Devolver) == texto,
                 "Devolver undoes Trocar on a text free of the replacements");

    const QString lista = Normaliza_Lista(texto);
    if (texto.isEmpty()) {
        Requires(lista.isEmpty(), "an empty list stays empty");
        return 0;
    }
    const QStringList antes = texto.split(u'|');
    const QStringList depois = lista.split(u'|');
    Requires(antes.size() == depois.size(), "the list keeps its number of items");
    for (qsizetype i = 0; i < antes.size(); ++i)
        Requires(depois[i] == (Tira_Espacos(antes[i]).isEmpty() ? QStringLiteral("''") : antes[i]),
                 "only blank items change, into ''");
    Requires(Normaliza_Lista(lista) == lista, "a normalised list stays as it is");
    return 0;
}
