// Any statement text through the PostgreSQL rewriter and Oracle's refusals: neither crashes, and a
// statement that is none of the forms the rewriter knows, and holds no empty text '', comes back
// exactly as it went in.

#include "fuzz/Fuzz.h"
#include "platform/db/OracleEmulation.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QRegularExpression rewritable(
        QStringLiteral(R"(^\s*(rename|drop|alter|create)\s)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString statement = TextOf(data, size);
    const QString translated = platform::db::TranslateForPostgres(statement);
    platform::db::OracleRefusal(statement);
    if (!rewritable.match(statement).hasMatch() && !statement.contains(QLatin1String("''")))
        Requires(translated == statement,
                 "a statement the rewriter does not know passes unchanged");
    return 0;
}
