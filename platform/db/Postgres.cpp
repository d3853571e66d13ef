// PostgreSQL standing in for Oracle: tests and the sample installation.

#include "platform/db/Backend.h"
#include "platform/db/BackendSupport.h"
#include "platform/db/Connection.h"
#include "platform/db/OracleEmulation.h"
#include "platform/db/SessionLock.h"

#include <QLibrary>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <algorithm>
#include <cstdint>
#include <limits>

namespace platform::db {

namespace {

using support::Literal;
using support::LockTimeoutMargin;

class PostgresAdvisoryLock : public SessionLock {
public:
    PostgresAdvisoryLock(Connection& connection, const QString& name)
        : query_(connection, support::LockQueryName, FetchMode::All),
          key_(QStringLiteral("hashtext(%1), hashtext(current_schema())").arg(Literal(name))),
          name_(name) {}

    LockOutcome TryAcquire() override {
        query_.Open(QStringLiteral("select set_config('application_name', %1, false) as LABEL")
                        .arg(Literal(support::SessionLabel())));
        query_.Open(QStringLiteral("select pg_try_advisory_lock(%1) as TAKEN").arg(key_));
        return query_.FieldByName(QStringLiteral("TAKEN")).AsString() == QLatin1String("true")
                   ? LockOutcome::Taken
                   : LockOutcome::HeldElsewhere;
    }

    LockHolder Holder() override {
        query_.Open(
            QStringLiteral(
                "select a.application_name as LABEL, coalesce(a.client_hostname, "
                "host(a.client_addr), '') as MACHINE, a.pid as SESSION_PID, coalesce(a.state, '') "
                "as SESSION_STATE from pg_locks l join pg_stat_activity a on "
                "a.pid = l.pid where l.locktype = 'advisory' and l.granted and l.objsubid = 2 and "
                "l.classid = hashtext(%1)::oid and l.objid = hashtext(current_schema())::oid and "
                "l.pid <> pg_backend_pid()")
                .arg(Literal(name_)));
        if (query_.IsEmpty())
            return {};
        // The state is told to the session's own user alone.
        QString session = QStringLiteral("processo %1 do servidor")
                              .arg(query_.FieldByName(QStringLiteral("SESSION_PID")).AsString());
        if (const QString state = query_.FieldByName(QStringLiteral("SESSION_STATE")).AsString();
            !state.isEmpty())
            session += QStringLiteral(", estado ") + state;
        static const QRegularExpression ours(QStringLiteral("^manutencao (\\d+)@(.*)$"));
        const auto label = ours.match(query_.FieldByName(QStringLiteral("LABEL")).AsString());
        if (label.hasMatch())
            return {label.captured(2), label.captured(1), session};
        return {query_.FieldByName(QStringLiteral("MACHINE")).AsString(), {}, session};
    }

private:
    Query query_;
    QString key_;
    QString name_;
};

// The few functions of libpq that Qt's driver does not wrap. They are looked up in the library
// the driver has already loaded, so that a build for Oracle alone never needs it.
struct LibPq {
    using BackendPid = int (*)(const void* connection);
    using GetCancel = void* (*)(void* connection);
    using FreeCancel = void (*)(void* cancel);
    using SendCancel = int (*)(void* cancel, char* message, int size);

    BackendPid backendPid = nullptr;
    GetCancel getCancel = nullptr;
    FreeCancel freeCancel = nullptr;
    SendCancel sendCancel = nullptr;
    QString problem; // why the functions are missing

    static const LibPq& Get() {
        static const LibPq loaded;
        return loaded;
    }

private:
    LibPq() {
#ifdef Q_OS_WIN
        QLibrary library(QStringLiteral("libpq"));
#else
        QLibrary library(QStringLiteral("pq"), 5);
#endif
        backendPid = reinterpret_cast<BackendPid>(library.resolve("PQbackendPID"));
        getCancel = reinterpret_cast<GetCancel>(library.resolve("PQgetCancel"));
        freeCancel = reinterpret_cast<FreeCancel>(library.resolve("PQfreeCancel"));
        sendCancel = reinterpret_cast<SendCancel>(library.resolve("PQcancel"));
        if (!backendPid || !getCancel || !freeCancel || !sendCancel)
            problem = QStringLiteral("libpq: %1").arg(library.errorString());
    }
};

// The backend's process, cancelled through the protocol's cancel request.
class PostgresSession : public WatchedSession {
public:
    ~PostgresSession() override {
        if (cancel_)
            LibPq::Get().freeCancel(cancel_);
    }

    void Follow(Connection& connection) override {
        const LibPq& pq = LibPq::Get();
        if (!pq.problem.isEmpty())
            throw DatabaseError(pq.problem);
        // Qt 6 names the handle's type by the struct behind libpq's typedef.
        const QVariant handle = connection.Database().driver()->handle();
        if (qstrcmp(handle.typeName(), "pg_conn*") != 0 &&
            qstrcmp(handle.typeName(), "PGconn*") != 0)
            throw DatabaseError(
                QStringLiteral("o driver do PostgreSQL não dá o identificador da conexão"));
        void* pg = *static_cast<void* const*>(handle.constData());
        // An address alone may come back for a connection opened anew; its process may not.
        const int process = pq.backendPid(pg);
        if (pg == connection_ && process == process_)
            return;
        if (cancel_)
            pq.freeCancel(cancel_);
        connection_ = pg;
        process_ = process;
        cancel_ = pq.getCancel(pg);
    }

    QString Id() const override { return process_ ? QString::number(process_) : QString(); }

    // The request names the session by its process and secret key: no other session can be hit.
    bool Cancel(QString& problem) override {
        if (!cancel_) {
            problem = QStringLiteral("a sessão não tem chave de cancelamento");
            return false;
        }
        char message[256] = {};
        if (LibPq::Get().sendCancel(cancel_, message, sizeof message))
            return true;
        problem = QString::fromLocal8Bit(message).trimmed();
        return false;
    }

private:
    void* connection_ = nullptr;
    int process_ = 0;
    void* cancel_ = nullptr;
};

// pg_locks, pg_blocking_pids and pg_stat_activity: a plain user sees the program of another
// user's session, not its client.
class PostgresInspector : public LockInspector {
public:
    explicit PostgresInspector(Connection& own)
        : query_(own, support::InspectorQueryName, FetchMode::All),
          owner_(own.Param(QStringLiteral("User_Name"))) {
        // The inspector's own questions never wait long, whatever the server does.
        query_.SQL().Clear();
        query_.SQL().Add(QStringLiteral("set statement_timeout = '5s'"));
        query_.ExecSQL();
    }

    std::optional<LockWait> Waiting(const QString& session) override {
        const QString process = QString::number(session.toInt());
        // A row lock is waited for on the holder's transaction; the waiter then holds the row's
        // tuple lock, which names the table.
        query_.Open(
            QStringLiteral(
                "select (extract(epoch from clock_timestamp() - l.waitstart) * 1000)::bigint as "
                "WAITED, upper(c.relname) as TABLE_NAME from pg_locks l left join pg_class c on "
                "c.oid = coalesce(l.relation, (select t.relation from pg_locks t where t.pid = "
                "l.pid and t.locktype = 'tuple' and t.granted limit 1)) where l.pid = %1 and "
                "not l.granted limit 1")
                .arg(process));
        if (query_.IsEmpty())
            return std::nullopt;
        LockWait wait;
        const Field waited = query_.FieldByName(QStringLiteral("WAITED"));
        wait.milliseconds = waited.IsNull() ? -1 : waited.AsString().toLongLong();
        wait.table = query_.FieldByName(QStringLiteral("TABLE_NAME")).AsString();
        query_.Open(
            QStringLiteral(
                "select distinct b.pid as PROCESS, a.application_name as PROGRAM, case when "
                "a.client_port = -1 then 'local' else coalesce(a.client_hostname, "
                "host(a.client_addr)) end as CLIENT from unnest(pg_blocking_pids(%1)) as b(pid) "
                "left join pg_stat_activity a on a.pid = b.pid order by b.pid")
                .arg(process));
        for (; !query_.Eof(); query_.Next())
            wait.holders.append(support::HolderIn(query_));
        return wait;
    }

    // Every user reads pg_locks unless the administrator took it away.
    QString Grant() const override {
        return QStringLiteral("GRANT SELECT ON pg_catalog.pg_locks TO ") + owner_;
    }

private:
    Query query_;
    QString owner_;
};

ErrorKind kindOf(const QString& sqlState) {
    if (sqlState == QLatin1String("42501"))
        return ErrorKind::NoPrivilege;
    if (sqlState == QLatin1String("42P01") || sqlState == QLatin1String("42883"))
        return ErrorKind::NoSuchObject;
    if (sqlState == QLatin1String("57014"))
        return ErrorKind::LockWaitCancelled;
    // Class 08 is the connection's; 57P01 to 57P03, the server shutting down or not there.
    if (sqlState.startsWith(QLatin1String("08")) || sqlState.startsWith(QLatin1String("57P")))
        return ErrorKind::ConnectionLost;
    return ErrorKind::Other;
}

class Postgres : public Backend {
public:
    QString QtDriver() const override { return QStringLiteral("QPSQL"); }

    void Prepare(QSqlDatabase& database) const override { InstallOracleEmulation(database); }

    // The server's own limits, so that a program killed in a statement leaves nothing running:
    // the server checks every 2 s that the client is still there, and a lock is waited for no
    // longer than the run's limit (and a margin that leaves the limit to the lock watch, which
    // names the holder).
    QString ConnectOptions(const Connection& connection) const override {
        QString options = QStringLiteral("-c client_connection_check_interval=2000");
        // The server takes no more than 2147483647 ms, about 24 days.
        if (connection.LockLimit() > 0)
            options += QStringLiteral(" -c lock_timeout=%1")
                           .arg(std::min<qint64>(
                               (qint64(connection.LockLimit()) + LockTimeoutMargin) * 1000,
                               std::numeric_limits<std::int32_t>::max()));
        return QStringLiteral("options='%1'").arg(options);
    }

    // The same date order as Oracle's session gets, and the emulation after the working schema,
    // so that new tables land in the working schema.
    QStringList SessionStatements(const Connection& connection) const override {
        const QString schema = connection.Param(QStringLiteral("Schema"));
        return {QStringLiteral("set DateStyle to 'ISO, DMY'"),
                QStringLiteral("set search_path to %1, %2")
                    .arg(schema.isEmpty() ? QStringLiteral("\"$user\", public")
                                          : QStringLiteral("\"%1\"").arg(schema),
                         QLatin1String(OracleCompatSchema))};
    }

    // A search path naming a schema that does not exist is taken without a word, and the first
    // table read would then be the one said to be missing. The connection's own check, like the
    // emulation's installation: not journaled.
    void Verify(QSqlDatabase& database, const Connection& connection) const override {
        const QString schema = connection.Param(QStringLiteral("Schema"));
        if (schema.isEmpty())
            return;
        QSqlQuery query(database);
        if (!query.exec(QStringLiteral("select 1 from pg_namespace where nspname = %1")
                            .arg(Literal(schema))) ||
            !query.next())
            throw DatabaseError(
                QStringLiteral("O esquema %1 não existe nesta base de dados").arg(schema));
    }

    QString Translate(const QSqlDatabase& database, const QString& statement) const override {
        return PrepareForPostgres(database, statement);
    }

    bool ReadsSchema() const override { return true; }

    // PostgreSQL keeps data definition inside the transaction; a dry run that should apply
    // Oracle's rule here asks for it itself.
    bool CommitsImplicitly(StatementKind) const override { return false; }

    // Qt's driver gives the SQLSTATE as the native code.
    DatabaseError Error(const QSqlError& error) const override {
        return DatabaseError(DriverMessage(error), kindOf(error.nativeErrorCode()));
    }

    std::unique_ptr<SessionLock> MakeSessionLock(Connection& connection,
                                                 const QString& name) const override {
        return std::make_unique<PostgresAdvisoryLock>(connection, name);
    }

    std::unique_ptr<WatchedSession> MakeWatchedSession() const override {
        return std::make_unique<PostgresSession>();
    }

    std::unique_ptr<LockInspector> MakeLockInspector(Connection& own) const override {
        return std::make_unique<PostgresInspector>(own);
    }
};

} // namespace

const Backend& PostgresBackend() {
    static const Postgres backend;
    return backend;
}

} // namespace platform::db
