#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <QVector>
#include <memory>
#include <optional>

namespace platform::db {

// A session holding a lock that another one waits for; a part the database does not tell the
// asking user stays empty.
struct BlockingSession {
    QString process; // the server process (PostgreSQL) or the client's process (Oracle)
    QString program;
    QString client; // the client machine; "local" for a PostgreSQL socket connection

    bool operator==(const BlockingSession&) const = default;
};

// What a session waits for.
struct LockWait {
    qint64 milliseconds = -1; // how long it has waited, as the database measures it; -1 unknown
    QString table;            // the table whose lock it waits for, when the database tells
    QVector<BlockingSession> holders;
};

// A connection's session as a watch on another thread sees it: its id, and the cancel of the
// statement it runs. The caller serialises the calls.
class WatchedSession {
public:
    virtual ~WatchedSession() = default;

    // On the connection's thread, the connection open, before each statement: a connection that
    // was opened anew is another session. Raises DatabaseError when it cannot be told.
    virtual void Follow(Connection& connection) = 0;
    // The session as LockInspector::Waiting takes it; empty before Follow.
    virtual QString Id() const = 0;
    // From another thread while the connection's thread waits in a statement: asks the database
    // to cancel that statement of this session, and only that. False, with the reason, where the
    // driver offers no cancel or the request did not go out.
    virtual bool Cancel(QString& problem) = 0;
};

// Asks the database, on a connection of its own, whether a session waits for a lock and who
// holds it.
class LockInspector {
public:
    virtual ~LockInspector() = default;

    // Nothing while the session waits for no lock. Raises DatabaseError when the inspector's own
    // connection fails, and one of kind NoSuchObject or NoPrivilege when the user may not read
    // what tells the sessions' locks.
    virtual std::optional<LockWait> Waiting(const QString& session) = 0;
    // The grant that lets the connection's user read it, as the administrator would give it.
    virtual QString Grant() const = 0;
};

// By the connection's backend: on PostgreSQL the backend's process, cancelled through the
// protocol's cancel request (libpq's, already loaded by Qt's driver); on Oracle the SID, with no
// cancel, since Qt's driver offers none.
std::unique_ptr<WatchedSession> MakeWatchedSession(Connection& connection);
// On PostgreSQL pg_locks, pg_blocking_pids and pg_stat_activity (a plain user sees the program
// of another user's session, not its client); on Oracle V$SESSION, which the schema's owner reads
// only with a grant.
std::unique_ptr<LockInspector> MakeLockInspector(Connection& own);

} // namespace platform::db
