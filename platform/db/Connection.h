#pragma once

#include "platform/db/StatementJournal.h"
#include "platform/db/StatementWatch.h"

#include <QSqlDatabase>
#include <QStringList>
#include <vector>

namespace platform::db {

class Query;

// Told what a dry run does in place of changing the database for good.
class SimulationObserver {
public:
    virtual ~SimulationObserver() = default;
    // A statement that changes rows ran, inside the transaction that will be rolled back.
    virtual void RowsChanged(const QString& statement, qint64 rows) = 0;
    // A statement that was not sent, or whose failure was undone; why, when it failed.
    virtual void Withheld(const QString& statement, const QString& reason) = 0;
    // A statement the database refused; the run then fails as any run would.
    virtual void Failed(const QString& statement, const QString& error) = 0;
};

// The one connection of a data module. Its parameters are "Name=Value" entries: DriverID=Ora opens
// Oracle through Qt's OCI driver; DriverID=PG opens PostgreSQL (tests and the sample installation).
// It opens on the first statement, stays open, and commits every statement as it runs, but for
// a transaction opened with Begin.
class Connection {
public:
    explicit Connection(QString objectName);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& objectName() const { return objectName_; }
    QStringList& Params() { return params_; }
    const QStringList& Params() const { return params_; }
    // The value of a parameter, its name in any case; empty when it is not given.
    QString Param(const QString& name) const;

    bool Connected() const;
    void Open();
    void Close();

    // Where every statement of this connection is recorded; none when nullptr.
    void SetJournal(JournalSink* journal) { journal_ = journal; }
    JournalSink* Journal() const { return journal_; }
    // Told when each statement starts and ends; none when nullptr.
    void SetWatch(StatementWatch* watch) { watch_ = watch; }
    StatementWatch* Watch() const { return watch_; }

    // One transaction over the statements that follow, until Rollback undoes them.
    void Begin();
    void Rollback();

    // A dry run: from here to EndSimulation every statement runs in one transaction, which
    // EndSimulation rolls back. A statement that no rollback would undo is withheld (never
    // sent) and told to the observer: one that would end the transaction, and, on Oracle or
    // when asOracle asks for Oracle's rule elsewhere, one that Oracle commits implicitly.
    void BeginSimulation(SimulationObserver& observer, bool asOracle);
    void EndSimulation();
    SimulationObserver* Simulation() const { return simulation_; }
    bool Withholds(const QString& statement) const;
    // Once a statement has been withheld, what follows may meet a structure a real run would
    // have changed.
    bool WithheldAny() const { return withheldAny_; }
    void NoteWithheld() { withheldAny_ = true; }
    // A mark inside the transaction, and the undoing of what came after it alone.
    void Savepoint();
    void RollbackToSavepoint();

    // For the queries of this connection: the open database.
    QSqlDatabase Database();
    // The statement as the database underneath must receive it; on PostgreSQL, refused with
    // Oracle's error where Oracle would refuse it.
    QString Translate(const QString& statement) const;

    // What the connection sends when it opens, for its driver: Oracle gets fixed number and date
    // formats whatever NLS_LANG the server or the client has, so that numbers sent as text read
    // back alike ('12.5', never '12,5') and dates are day first; PostgreSQL gets the same date
    // order and the Oracle emulation after the working schema.
    QStringList SessionStatements() const;

private:
    // A query keeps its cursor from one statement to the next; the connection has each of its
    // queries let go of it before it closes.
    friend class Query;
    void Attach(Query& query);
    void Detach(Query& query);
    void checkParams() const;
    void applySessionSettings(bool emulatesOracle);

    QString objectName_;
    QString qtName_;
    // Held while open: looking the connection up by name on every statement cost a lock and a
    // search each time.
    QSqlDatabase database_;
    QStringList params_;
    JournalSink* journal_ = nullptr;
    StatementWatch* watch_ = nullptr;
    bool emulatesOracle_ = false;
    SimulationObserver* simulation_ = nullptr;
    bool oracleRule_ = false;
    bool withheldAny_ = false;
    std::vector<Query*> queries_;
};

// "Name=Value;Name=Value" as read from the environment, split into entries.
QStringList ParseParams(const QString& text);

// One "Name=Value" entry, blanks around the name and the value dropped; the name is empty when the
// entry has no '='.
struct ConnectionParam {
    QString name;
    QString value;
};
ConnectionParam SplitParam(const QString& entry);
// The entries fit to be shown or written down: the password, however its name is spelt, is left
// out, and so is whatever cannot be read as "Name=Value" (a password typed without its name).
QStringList ParamsWithoutPassword(const QStringList& params);

} // namespace platform::db
