#pragma once

#include "platform/db/DatabaseError.h"
#include "platform/db/StatementKind.h"

#include <QSqlDatabase>
#include <QStringList>
#include <memory>

namespace platform::db {

class Connection;
class LockInspector;
class SessionLock;
class WatchedSession;

// What differs between the databases the program talks to, in one object per database: Oracle in
// production (Oracle.cpp), PostgreSQL with the Oracle emulation everywhere else (Postgres.cpp). A
// connection chooses its backend once, from DriverID, when it opens.
class Backend {
public:
    virtual ~Backend() = default;

    // DriverID=Ora or DriverID=PG, in any case; DatabaseError naming the known ones otherwise.
    static const Backend& For(const QString& driverId);

    virtual QString QtDriver() const = 0;
    // Done on a connection just opened, before its settings are sent.
    virtual void Prepare(QSqlDatabase& database) const = 0;
    // The driver's connect options, set before the connection opens.
    virtual QString ConnectOptions(const Connection&) const { return {}; }
    // The statements every session starts with.
    virtual QStringList SessionStatements(const Connection& connection) const = 0;
    // Checks the session once its settings are in place.
    virtual void Verify(QSqlDatabase& database, const Connection& connection) const = 0;
    // The statement as the database must receive it, refused where Oracle would refuse it.
    virtual QString Translate(const QSqlDatabase& database, const QString& statement) const = 0;
    // Whether the database commits the open transaction around a statement of this kind, so that
    // no rollback undoes it or what came before it.
    virtual bool CommitsImplicitly(StatementKind kind) const = 0;
    // The driver's error with its kind, read from the driver's native code.
    virtual DatabaseError Error(const QSqlError& error) const = 0;
    // Whether the parameter Schema= chooses the schema the statements' names are found in; without
    // it, they are the login's own.
    virtual bool ReadsSchema() const { return false; }

    // One run at a time per schema: a lock that the database releases when its session ends.
    virtual std::unique_ptr<SessionLock> MakeSessionLock(Connection& connection,
                                                         const QString& name) const = 0;
    // The run's session as the lock watch, on another thread, sees it.
    virtual std::unique_ptr<WatchedSession> MakeWatchedSession() const = 0;
    // Who holds the lock a session waits for, asked on a connection of the watch's own.
    virtual std::unique_ptr<LockInspector> MakeLockInspector(Connection& own) const = 0;
};

const Backend& OracleBackend();
const Backend& PostgresBackend();

} // namespace platform::db
