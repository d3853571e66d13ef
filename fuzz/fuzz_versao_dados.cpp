// The stored data version, CFG.VER_DAD, as any bytes: deciphered and read as a whole number the
// way the start-up does. Either a number or the conversion error; nothing else may happen.

#include "fuzz/Fuzz.h"
#include "platform/Exception.h"
#include "shared/Criptografa.h"
#include "update/Identidade.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString armazenada = TextOf(data, size);
    QString clara;
    try {
        clara = Criptografa(QStringLiteral("D"), armazenada, Chave);
    } catch (const platform::ConvertError&) {
        return 0;
    }
    try {
        StrToInt(clara);
    } catch (const platform::ConvertError&) {
    }
    if (Tira_Espacos(clara).isEmpty())
        return 0;
    const QString cifrada = Criptografa(QStringLiteral("C"), clara, Chave);
    Requires(cifrada.size() == 2 * clara.size() + 2 && cifrada.startsWith(QStringLiteral("4D")),
             "the enciphered form has 2n + 2 digits and starts with 4D");
    // Every character comes back but 0 and 255, which the format cannot tell apart: after the
    // pair FF both come back as 0, after any other pair both as 255.
    QString esperada = clara;
    for (qsizetype i = 0; i < clara.size(); ++i)
        if (clara[i] == QChar(0) || clara[i] == QChar(255))
            esperada[i] = QChar(cifrada.mid(2 * i, 2) == u"FF" ? 0 : 255);
    Requires(Criptografa(QStringLiteral("D"), cifrada, Chave) == esperada,
             "deciphering the enciphered clear text gives it back");
    return 0;
}
