#include "platform/db/DryRun.h"

#include "platform/db/Backend.h"
#include "platform/db/Query.h"
#include "platform/db/StatementKind.h"

namespace platform::db {

DryRun::DryRun(Connection& connection, SimulationObserver& observer, bool asOracle)
    : connection_(connection), observer_(observer), transaction_(connection),
      backend_(connection.backend()), asOracle_(asOracle) {
    connection_.dryRun_ = this;
    connection_.oracleResults_ = asOracle;
}

DryRun::~DryRun() {
    detach();
}

void DryRun::detach() {
    if (connection_.dryRun_ != this)
        return;
    connection_.dryRun_ = nullptr;
    connection_.oracleResults_ = false;
}

void DryRun::End() {
    detach();
    transaction_.Rollback();
}

bool DryRun::Withholds(const QString& statement) const {
    const StatementKind kind = KindOf(statement);
    return kind == StatementKind::EndsTransaction ||
           (kind == StatementKind::CommitsImplicitly &&
            (asOracle_ || backend_.CommitsImplicitly(kind)));
}

// What is withheld is journaled and told instead of sent.
bool DryRun::withhold(Query& query) {
    const QString statement = query.sql_.Text();
    if (!Withholds(statement))
        return false;
    query.Close();
    if (JournalSink* journal = connection_.Journal())
        journal->Withheld(query.objectName_, statement);
    withheldAny_ = true;
    observer_.Withheld(statement, {});
    return true;
}

// A dry run tells which statement failed.
QSqlQuery& DryRun::run(Query& query) {
    try {
        QSqlQuery& cursor = query.run();
        ran(query.sql_.Text());
        return cursor;
    } catch (const DatabaseError& error) {
        observer_.Failed(query.sql_.Text(), error.message());
        throw;
    }
}

void DryRun::ran(const QString& statement) {
    if (AdvancesSequence(statement))
        observer_.SequenceAdvanced(statement);
}

void DryRun::execSQL(Query& query) {
    if (withhold(query))
        return;
    const QString statement = query.sql_.Text();
    const bool changesRows = KindOf(statement) == StatementKind::ChangesRows;
    // Once a statement was withheld, a change may fail only because the structure it would have
    // made is missing: its failure is undone alone and told, and the dry run goes on.
    const bool guarded = changesRows && withheldAny_;
    if (guarded)
        connection_.Send(QStringLiteral("SAVEPOINT MANUTENCAO_SIMULACAO"));
    qint64 rows = -1;
    try {
        rows = query.execute();
    } catch (const DatabaseError& error) {
        if (!guarded) {
            observer_.Failed(statement, error.message());
            throw;
        }
        connection_.Send(QStringLiteral("ROLLBACK TO SAVEPOINT MANUTENCAO_SIMULACAO"));
        observer_.Withheld(statement, error.message());
        return;
    }
    if (changesRows)
        observer_.RowsChanged(statement, rows);
    ran(statement);
}

} // namespace platform::db
