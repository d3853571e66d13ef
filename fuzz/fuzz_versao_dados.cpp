// The stored data version, CFG.VER_DAD, as any bytes: deciphered and read as a whole number the
// way the start-up does. Either a number or the conversion error; nothing else may happen.

#include "fuzz/Fuzz.h"
#include "platform/Exception.h"
#include "shared/Criptografa.h"
#include "update/Identidade.h"

#include <algorithm>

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
    // Whatever deciphers comes back through the cipher, except code 0, which returns as 255.
    const bool sem_zero = std::none_of(clara.begin(), clara.end(), [](QChar c) { return c == 0; });
    if (!sem_zero || Tira_Espacos(clara).isEmpty())
        return 0;
    const QString cifrada = Criptografa(QStringLiteral("C"), clara, Chave);
    Requires(cifrada.size() == 2 * clara.size() + 2 && cifrada.startsWith(QStringLiteral("4D")),
             "the enciphered form has 2n + 2 digits and starts with 4D");
    Requires(Criptografa(QStringLiteral("D"), cifrada, Chave) == clara,
             "deciphering the enciphered clear text gives it back");
    return 0;
}
