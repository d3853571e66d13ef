// Any text as a column's value, read the ways the steps read numbers: a whole number, a floating
// one, or the conversion error.

#include "fuzz/Fuzz.h"
#include "platform/Exception.h"
#include "platform/db/Query.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const platform::db::Field campo(QStringLiteral("CAMPO"), TextOf(data, size));
    try {
        campo.AsInteger();
    } catch (const platform::ConvertError&) {
    }
    try {
        campo.AsFloat();
    } catch (const platform::ConvertError&) {
    }
    return 0;
}
