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

// The few statement forms PostgreSQL cannot run as Oracle writes them, rewritten, and the empty
// text '' written as the NULL it is to Oracle; any other statement comes back unchanged.
QString TranslateForPostgres(const QString& statement);

// Oracle's refusal of a statement that PostgreSQL would take as it stands, with Oracle's code: a
// ';' ending an SQL statement (ORA-00911), a PL/SQL block that does not end in "end;"
// (PLS-00103), a :name that nothing binds (ORA-01008). Empty when Oracle takes it.
QString OracleRefusal(const QString& statement);

// The statement as PostgreSQL must run it, refused where Oracle would refuse it: the checks above,
// and an update through a join view whose joined table is not key-preserved (ORA-01779), which
// needs the database's keys.
QString PrepareForPostgres(const QSqlDatabase& database, const QString& statement);

} // namespace platform::db
