#include "platform/db/LockWatch.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <QLibrary>
#include <QSqlDriver>
#include <QSqlQuery>

namespace platform::db {

namespace {

const QString InspectorQueryName = QStringLiteral("LockInspector");

// The holder named by the current row of an inspector's query, in the same columns everywhere.
BlockingSession holderIn(const Query& query) {
    return {query.FieldByName(QStringLiteral("PROCESS")).AsString(),
            query.FieldByName(QStringLiteral("PROGRAM")).AsString(),
            query.FieldByName(QStringLiteral("CLIENT")).AsString()};
}

bool isOracle(const Connection& connection) {
    return connection.Param(QStringLiteral("DriverID"))
               .compare(QLatin1String("Ora"), Qt::CaseInsensitive) == 0;
}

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

// Written to Oracle's documentation; there is no Oracle server where the tests run.
class OracleSession : public WatchedSession {
public:
    // The connection is never opened anew once a run has started: its SID is asked once.
    void Follow(Connection& connection) override {
        if (!sid_.isEmpty())
            return;
        QSqlQuery query(connection.Database());
        if (!query.exec(QStringLiteral("select sys_context('USERENV', 'SID') from dual")) ||
            !query.next())
            throw DatabaseError(DriverMessage(query.lastError()));
        sid_ = query.value(0).toString();
    }

    QString Id() const override { return sid_; }

    bool Cancel(QString& problem) override {
        problem = QStringLiteral("o driver Oracle do Qt não cancela uma instrução em curso");
        return false;
    }

private:
    QString sid_;
};

class PostgresInspector : public LockInspector {
public:
    explicit PostgresInspector(Connection& own) : query_(own, InspectorQueryName, FetchMode::All) {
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
            wait.holders.append(holderIn(query_));
        return wait;
    }

private:
    Query query_;
};

// Written to Oracle's documentation; there is no Oracle server where the tests run. V$SESSION
// needs SELECT_CATALOG_ROLE or a direct grant, which a schema owner seldom has.
class OracleInspector : public LockInspector {
public:
    explicit OracleInspector(Connection& own) : query_(own, InspectorQueryName, FetchMode::All) {}

    std::optional<LockWait> Waiting(const QString& session) override {
        try {
            query_.Open(
                QStringLiteral(
                    "select trunc(s.WAIT_TIME_MICRO / 1000) as WAITED, o.OBJECT_NAME as "
                    "TABLE_NAME, b.PROCESS, b.PROGRAM, b.MACHINE as CLIENT from V$SESSION s "
                    "join V$SESSION b on b.SID = s.BLOCKING_SESSION left join ALL_OBJECTS o on "
                    "o.OBJECT_ID = s.ROW_WAIT_OBJ# where s.SID = %1 and s.STATE = 'WAITING' and "
                    "s.BLOCKING_SESSION_STATUS = 'VALID'")
                    .arg(session.toLongLong()));
        } catch (const DatabaseError& error) {
            // ORA-00942: the view is not there for this user; ORA-01031: not allowed.
            if (!error.message().contains(QLatin1String("ORA-00942")) &&
                !error.message().contains(QLatin1String("ORA-01031")))
                throw;
            LockWait unknown;
            unknown.certain = false;
            unknown.unknown = QStringLiteral("no access to V$SESSION");
            return unknown;
        }
        if (query_.IsEmpty())
            return std::nullopt;
        LockWait wait;
        wait.milliseconds = query_.FieldByName(QStringLiteral("WAITED")).AsString().toLongLong();
        wait.table = query_.FieldByName(QStringLiteral("TABLE_NAME")).AsString();
        wait.holders.append(holderIn(query_));
        return wait;
    }

private:
    Query query_;
};

} // namespace

std::unique_ptr<WatchedSession> MakeWatchedSession(const Connection& connection) {
    if (isOracle(connection))
        return std::make_unique<OracleSession>();
    return std::make_unique<PostgresSession>();
}

std::unique_ptr<LockInspector> MakeLockInspector(Connection& own) {
    if (isOracle(own))
        return std::make_unique<OracleInspector>(own);
    return std::make_unique<PostgresInspector>(own);
}

} // namespace platform::db
