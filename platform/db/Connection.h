#pragma once

#include "platform/db/StatementJournal.h"
#include "platform/db/StatementWatch.h"

#include <QSqlDatabase>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <vector>

namespace platform::db {

class Backend;
class DryRun;
class Query;

// The one connection of a data module. Its parameters are "Name=Value" entries: DriverID=Ora opens
// Oracle through Qt's OCI driver; DriverID=PG opens PostgreSQL (tests and the sample installation),
// each through its backend. It opens on the first statement, stays open, and commits every
// statement as it runs, but for a transaction opened with Begin.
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
    // Lets go of the session without ending it: ending it normally commits its open transaction
    // on Oracle, which a failed rollback must never be followed by. The database rolls the
    // session back once this process has ended and its connection dropped. The connection does
    // not open again.
    void Abandon();
    // Whether any connection of this process was abandoned: the process must then end without
    // its static destructors, which would close the session the normal way.
    static bool AnyAbandoned();

    // Where every statement of this connection is recorded; none when nullptr.
    void SetJournal(JournalSink* journal) { journal_ = journal; }
    JournalSink* Journal() const { return journal_; }
    // Told when each statement starts and ends; none when nullptr.
    void SetWatch(StatementWatch* watch) { watch_ = watch; }
    StatementWatch* Watch() const { return watch_; }

    // How long, in seconds, a statement may wait for another session's lock (0: for ever); the
    // database itself is told a little more, so that a statement whose program is gone never
    // waits past it. Set before the connection opens.
    void SetLockLimit(int seconds) { lockLimit_ = seconds; }
    int LockLimit() const { return lockLimit_; }

    // From any thread (a request to stop the process): the statement under way is cancelled where
    // the database allows, and it and every later one fail with reason; no later one is sent.
    void Interrupt(const QString& reason);
    bool Interrupted() const { return interrupted_; }
    QString InterruptReason() const;

    // One transaction over the statements that follow, until Rollback undoes them.
    void Begin();
    void Rollback();
    bool InTransaction() const { return inTransaction_; }
    // A statement of the connection's own (a setting, a savepoint), journaled under its name.
    void Send(const QString& statement);

    // The dry run this connection's statements go through; none when nullptr.
    DryRun* dryRun() const { return dryRun_; }

    // The database this connection is for, chosen when it opens (opened here when it is not).
    const Backend& backend();
    // For the queries of this connection: the open database.
    QSqlDatabase Database();
    // The statement as the database underneath must receive it; on PostgreSQL, refused with
    // Oracle's error where Oracle would refuse it.
    QString Translate(const QString& statement) const;

    // What the connection sends when it opens, as its backend has it.
    QStringList SessionStatements() const;

private:
    // A query keeps its cursor from one statement to the next; the connection has each of its
    // queries let go of it before it closes.
    friend class Query;
    friend class DryRun;
    void Attach(Query& query);
    void Detach(Query& query);
    void checkParams() const;
    void applySessionSettings();
    // Oracle's driver commits a statement on success unless the result it runs through was
    // created inside a transaction (it copies the driver's flag then, and keeps it). A query
    // therefore takes a fresh result once a transaction has begun or ended since its last one;
    // the count of those boundaries tells it.
    quint64 transactionBoundaries() const { return boundaries_; }
    // On another database, with Oracle's rule asked for, a statement run through a result created
    // outside the transaction commits the session's work as Oracle's would, and a new transaction
    // goes on, as Oracle's implicit one does.
    void resultCommitted(bool resultInTransaction);

    QString objectName_;
    QString qtName_;
    // Held while open: looking the connection up by name on every statement cost a lock and a
    // search each time.
    QSqlDatabase database_;
    QStringList params_;
    JournalSink* journal_ = nullptr;
    StatementWatch* watch_ = nullptr;
    int lockLimit_ = 0;
    std::atomic<bool> interrupted_ = false;
    mutable std::mutex interruptMutex_;
    QString interruptReason_;
    // From the opening to the closing: a statement that failed because the session died still
    // reads its error through it, without opening anew.
    const Backend* backend_ = nullptr;
    DryRun* dryRun_ = nullptr;
    bool abandoned_ = false;
    bool inTransaction_ = false;
    quint64 boundaries_ = 0;
    bool oracleResults_ = false; // the emulation of Oracle's driver's per-result commit
    std::vector<Query*> queries_;
};

// "Name=Value;Name=Value" as read from the environment, split into entries. A value in double
// quotes may hold ';' (Password="a;b"), a double quote inside it written twice ("a""b"); the
// entries keep their quotes.
QStringList ParseParams(const QString& text);

// One "Name=Value" entry, blanks around the name and the value dropped, a value in double quotes
// unquoted; the name is empty when the entry has no '='.
struct ConnectionParam {
    QString name;
    QString value;
    bool unclosedQuote = false; // the quotes do not close, or text follows them
};
ConnectionParam SplitParam(const QString& entry);
// The entries fit to be shown or written down: the password, however its name is spelt, is left
// out, and so is whatever cannot be read as "Name=Value" (a password typed without its name). A
// value that holds ';' is shown in double quotes, so that the text reads back the same.
QStringList ParamsWithoutPassword(const QStringList& params);

} // namespace platform::db
