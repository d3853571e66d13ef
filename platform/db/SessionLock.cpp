/*
 * Takes a named, session-wide lock on the connection's database: a PostgreSQL advisory lock, or an
 * Oracle DBMS_LOCK user lock when the connection's DriverID is "Ora". Both first label their own
 * session with this process's id and host, so that Holder, called by another program whose
 * TryAcquire answered HeldElsewhere, can name who holds the lock. The lock's queries fetch all
 * their rows on open, so each result is complete before the next statement runs on the connection.
 */
#include "platform/db/SessionLock.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSysInfo>

namespace platform::db {

namespace {

const QString LockQueryName = QStringLiteral("SessionLock");

// Single quotes are doubled, so O'Brien becomes 'O''Brien'.
QString literal(const QString& text) {
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Sessions are told apart by a label holding the process and machine that opened them.
QString sessionLabel() {
    // Process 4321 on host "build" gives "manutencao 4321@build"; the pid comes first, so the cut
    // to 63 characters falls on the host name.
    return QStringLiteral("manutencao %1@%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QSysInfo::machineHostName())
        .left(63);
}

// The lock's two keys are the name's hash and the current schema's hash, so the same name in
// another schema is another lock.
class PostgresAdvisoryLock : public SessionLock {
public:
    PostgresAdvisoryLock(Connection& connection, const QString& name)
        : query_(connection, LockQueryName, FetchMode::All),
          key_(QStringLiteral("hashtext(%1), hashtext(current_schema())").arg(literal(name))),
          name_(name) {}

    LockOutcome TryAcquire() override {
        // The label is set for the session, not the transaction, so other sessions see it in
        // pg_stat_activity for as long as the lock is held.
        query_.Open(QStringLiteral("select set_config('application_name', %1, false) as LABEL")
                        .arg(literal(sessionLabel())));
        query_.Open(QStringLiteral("select pg_try_advisory_lock(%1) as TAKEN").arg(key_));
        return query_.FieldByName(QStringLiteral("TAKEN")).AsString() == QLatin1String("true")
                   ? LockOutcome::Taken
                   : LockOutcome::HeldElsewhere;
    }

    LockHolder Holder() override {
        // A lock taken with two integer keys shows in pg_locks with objsubid 2, the first key as
        // classid and the second as objid; this session's own process is left out, so only another
        // holder is found.
        query_.Open(
            QStringLiteral(
                "select a.application_name as LABEL, coalesce(a.client_hostname, "
                "host(a.client_addr), '') as MACHINE from pg_locks l join pg_stat_activity a on "
                "a.pid = l.pid where l.locktype = 'advisory' and l.granted and l.objsubid = 2 and "
                "l.classid = hashtext(%1)::oid and l.objid = hashtext(current_schema())::oid and "
                "l.pid <> pg_backend_pid()")
                .arg(literal(name_)));
        // No row when the holder let go between the two calls: the holder stays unnamed.
        if (query_.IsEmpty())
            return {};
        static const QRegularExpression ours(QStringLiteral("^manutencao (\\d+)@(.*)$"));
        const auto label = ours.match(query_.FieldByName(QStringLiteral("LABEL")).AsString());
        // Only a label of this program's form names the process; any other session gets its
        // client's address as its machine.
        if (label.hasMatch())
            return {label.captured(2), label.captured(1)};
        return {query_.FieldByName(QStringLiteral("MACHINE")).AsString(), {}};
    }

private:
    Query query_;
    QString key_;
    QString name_;
};

// Written to Oracle's documentation; there is no Oracle server where the tests run.
class OracleUserLock : public SessionLock {
public:
    OracleUserLock(Connection& connection, const QString& name)
        : connection_(connection), query_(connection, LockQueryName, FetchMode::All),
          name_(literal(name) + QStringLiteral(" || '.' || sys_context('USERENV', "
                                               "'CURRENT_SCHEMA')")) {}

    LockOutcome TryAcquire() override {
        nameSession();
        // A timeout of 0 asks without waiting, and false keeps the lock across commits.
        const QString statement =
            QStringLiteral("declare handle varchar2(128); begin dbms_lock.allocate_unique(%1, "
                           "handle); :status := dbms_lock.request(handle, dbms_lock.x_mode, 0, "
                           "false); end;")
                .arg(name_);
        const int status = call(statement);
        // 0 taken, 4 already ours, 1 held by another session; anything else is a failure.
        if (status == 0 || status == 4)
            return LockOutcome::Taken;
        if (status == 1)
            return LockOutcome::HeldElsewhere;
        throw DatabaseError(QStringLiteral("DBMS_LOCK.REQUEST respondeu %1").arg(status));
    }

    LockHolder Holder() override {
        try {
            // Reading these views needs privileges a plain user may lack.
            query_.Open(
                QStringLiteral("select s.MACHINE, s.PROCESS from V$LOCK l, V$SESSION s, "
                               "SYS.DBMS_LOCK_ALLOCATED a where a.NAME = %1 and l.TYPE = 'UL' "
                               "and l.ID1 = a.LOCKID and l.LMODE = 6 and s.SID = l.SID and "
                               "s.AUDSID <> userenv('SESSIONID')")
                    .arg(name_));
            if (query_.IsEmpty())
                return {};
            return {query_.FieldByName(QStringLiteral("MACHINE")).AsString(),
                    query_.FieldByName(QStringLiteral("PROCESS")).AsString()};
        } catch (const DatabaseError&) {
            return {}; // no access to the views: the holder stays unnamed
        }
    }

private:
    // The module and client info a DBA sees in V$SESSION; DBMS_APPLICATION_INFO is granted to
    // PUBLIC, and a session that may not use it only goes unnamed.
    void nameSession() {
        const QString label = sessionLabel();
        query_.SQL().Clear();
        query_.SQL().Add(
            QStringLiteral("begin dbms_application_info.set_module(%1, null); "
                           "dbms_application_info.set_client_info(%2); end;")
                .arg(literal(label.section(u' ', 0, 0)), literal(label.section(u' ', 1))));
        try {
            query_.ExecSQL();
        } catch (const DatabaseError& error) {
            // Only a missing privilege is let through; any other failure stops the attempt.
            if (!MissingPrivilege(error.message()))
                throw;
        }
    }

    // A block with the one output :status, journaled like the queries' statements.
    int call(const QString& statement) {
        JournalSink* journal = connection_.Journal();
        if (journal)
            journal->Sent(LockQueryName, statement);
        QElapsedTimer clock;
        clock.start();
        try {
            // A query of its own, because :status is an output bind.
            QSqlQuery block(connection_.Database());
            block.prepare(statement);
            block.bindValue(QStringLiteral(":status"), 0, QSql::Out);
            if (!block.exec())
                throw DatabaseError(DriverMessage(block.lastError()));
            if (journal)
                journal->Finished(-1, clock.nsecsElapsed() / 1000);
            return block.boundValue(QStringLiteral(":status")).toInt();
        } catch (const DatabaseError& error) {
            if (journal)
                journal->Finished(-1, clock.nsecsElapsed() / 1000, error.message());
            throw;
        }
    }

    Connection& connection_;
    Query query_;
    QString name_;
};

} // namespace

std::unique_ptr<SessionLock> MakeSessionLock(Connection& connection, const QString& name) {
    // Any driver other than "Ora", in any case, is taken to be PostgreSQL.
    if (connection.Param(QStringLiteral("DriverID"))
            .compare(QLatin1String("Ora"), Qt::CaseInsensitive) == 0)
        return std::make_unique<OracleUserLock>(connection, name);
    return std::make_unique<PostgresAdvisoryLock>(connection, name);
}

} // namespace platform::db
