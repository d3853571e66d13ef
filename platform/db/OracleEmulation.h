#pragma once

#include <QSqlDatabase>
#include <QString>

namespace platform::db {

// PostgreSQL standing in for Oracle. The schema oracle_compat holds Oracle's data dictionary
// views (USER_TABLES, USER_TAB_COLUMNS, USER_CONSTRAINTS, USER_INDEXES, USER_SEQUENCES) over the
// session's current schema, NVL, a SUBSTR that takes any value and decimal lengths, and Oracle's
// implicit conversion of text on assignment.
inline constexpr const char* OracleCompatSchema = "oracle_compat";

// Creates or updates oracle_compat in the connected database; safe to run from several sessions.
void InstallOracleEmulation(QSqlDatabase& database);

// The few statement forms PostgreSQL cannot run as Oracle writes them, rewritten; any other
// statement comes back unchanged.
QString TranslateForPostgres(const QString& statement);

} // namespace platform::db
