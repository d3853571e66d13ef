// Identifier texts and ordinals, both ways: whatever one conversion accepts, the other turns back
// into exactly what it was given.

#include "fuzz/Fuzz.h"
#include "platform/Exception.h"
#include "shared/Vindara.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString texto = TextOf(data, size);
    try {
        Requires(TVindaraToStr(StrToTVindara(texto)) == texto,
                 "an accepted text comes back from its ordinal unchanged");
    } catch (const platform::Exception&) {
    }
    if (size >= 2) {
        const auto ordinal = static_cast<std::uint16_t>(data[0] | data[1] << 8);
        try {
            Requires(StrToTVindara(TVindaraToStr(TVindara(ordinal))) == TVindara(ordinal),
                     "an accepted ordinal comes back from its text unchanged");
        } catch (const platform::Exception&) {
        }
    }
    return 0;
}
