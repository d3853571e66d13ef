/*
 * Converts TVindara to its text and back through Tabela_Vindara. By value it uses a binary search
 * on the ordinal; by text, a linear search on exact equality. A miss either way throws
 * platform::Exception naming the function and Msg_Par_Inv.
 */
#include "shared/Vindara.h"

#include "platform/Exception.h"

#include <algorithm>

const QString Msg_Par_Inv = QStringLiteral("Parâmetro Inválido: ");

QString TVindaraToStr(TVindara valor) {
    const auto tabela = Tabela_Vindara();
    const auto ordinal = static_cast<std::uint16_t>(valor);
    // lower_bound needs the table sorted by ordinal. It returns the first row whose ordinal is not
    // below the one sought, so an ordinal missing from the table lands on a larger one or on the
    // end, and the check below throws.
    const auto linha =
        std::lower_bound(tabela.begin(), tabela.end(), ordinal,
                         [](const Linha_Vindara& l, std::uint16_t o) { return l.ordinal < o; });
    if (linha == tabela.end() || linha->ordinal != ordinal)
        throw platform::Exception(
            QStringLiteral("Parâmetro - TVindaraToStr: '%1'").arg(Msg_Par_Inv));
    return QString::fromUtf16(linha->texto);
}

TVindara StrToTVindara(const QString& texto) {
    const auto tabela = Tabela_Vindara();
    // Exact comparison, and the first row that matches wins.
    const auto linha = std::find_if(tabela.begin(), tabela.end(), [&texto](const Linha_Vindara& l) {
        return texto == QStringView(l.texto);
    });
    if (linha == tabela.end())
        throw platform::Exception(
            QStringLiteral("Parâmetro - StrToTVindara: '%1'").arg(Msg_Par_Inv));
    return TVindara(linha->ordinal);
}
