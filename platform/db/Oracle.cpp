// Oracle, the production database, through Qt's OCI driver. Written to Oracle's documentation and
// to the driver's source; there is no Oracle server where the tests run. The schema owner is an
// ordinary user: DBMS_LOCK, V$SESSION, V$LOCK and DBMS_LOCK_ALLOCATED need grants it seldom has.

#include "platform/db/Backend.h"
#include "platform/db/BackendSupport.h"
#include "platform/db/Connection.h"
#include "platform/db/SessionLock.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>

namespace platform::db {

namespace {

using support::Literal;
using support::LockTimeoutMargin;

// A DBMS_LOCK user lock, named after the schema. Taking it also names the session, for whoever
// looks at the database's sessions.
class OracleUserLock : public SessionLock {
public:
    OracleUserLock(Connection& connection, const QString& name)
        : connection_(connection), query_(connection, support::LockQueryName, FetchMode::All),
          name_(Literal(name) + QStringLiteral(" || '.' || sys_context('USERENV', "
                                               "'CURRENT_SCHEMA')")) {}

    LockOutcome TryAcquire() override {
        nameSession();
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
            query_.Open(
                QStringLiteral("select s.MACHINE, s.PROCESS, s.CLIENT_INFO, s.SID, s.SERIAL# as "
                               "SERIAL from V$LOCK l, V$SESSION s, "
                               "SYS.DBMS_LOCK_ALLOCATED a where a.NAME = %1 and l.TYPE = 'UL' "
                               "and l.ID1 = a.LOCKID and l.LMODE = 6 and s.SID = l.SID and "
                               "s.AUDSID <> userenv('SESSIONID')")
                    .arg(name_));
            if (query_.IsEmpty())
                return {};
            // Our own sessions name their process in CLIENT_INFO ("pid@machine"); PROCESS is the
            // client's "pid:thread" on Windows.
            const QString info = query_.FieldByName(QStringLiteral("CLIENT_INFO")).AsString();
            static const QRegularExpression ours(QStringLiteral("^(\\d+)@"));
            const auto label = ours.match(info);
            return {
                query_.FieldByName(QStringLiteral("MACHINE")).AsString(),
                label.hasMatch()
                    ? label.captured(1)
                    : query_.FieldByName(QStringLiteral("PROCESS")).AsString().section(u':', 0, 0),
                QStringLiteral("SID %1, SERIAL# %2")
                    .arg(query_.FieldByName(QStringLiteral("SID")).AsString(),
                         query_.FieldByName(QStringLiteral("SERIAL")).AsString())};
        } catch (const DatabaseError&) {
            return {}; // no access to the views: the holder stays unnamed
        }
    }

private:
    // The module and client info a DBA sees in V$SESSION; DBMS_APPLICATION_INFO is granted to
    // PUBLIC, and a session that may not use it only goes unnamed.
    void nameSession() {
        const QString label = support::SessionLabel();
        query_.SQL().Clear();
        query_.SQL().Add(
            QStringLiteral("begin dbms_application_info.set_module(%1, null); "
                           "dbms_application_info.set_client_info(%2); end;")
                .arg(Literal(label.section(u' ', 0, 0)), Literal(label.section(u' ', 1))));
        try {
            query_.ExecSQL();
        } catch (const DatabaseError& error) {
            if (error.kind() != ErrorKind::NoPrivilege)
                throw;
        }
    }

    // A block with the one output :status, journaled like the queries' statements.
    int call(const QString& statement) {
        JournalSink* journal = connection_.Journal();
        if (journal)
            journal->Sent(support::LockQueryName, statement);
        QElapsedTimer clock;
        clock.start();
        try {
            QSqlQuery block(connection_.Database());
            block.prepare(statement);
            block.bindValue(QStringLiteral(":status"), 0, QSql::Out);
            if (!block.exec())
                throw OracleBackend().Error(block.lastError());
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

// The session's SID, with no cancel: Qt's driver offers none.
class OracleSession : public WatchedSession {
public:
    // The connection is never opened anew once a run has started: its SID is asked once.
    void Follow(Connection& connection) override {
        if (!sid_.isEmpty())
            return;
        QSqlQuery query(connection.Database());
        if (!query.exec(QStringLiteral("select sys_context('USERENV', 'SID') from dual")) ||
            !query.next())
            throw OracleBackend().Error(query.lastError());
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

// V$SESSION, where the user may read it: SELECT_CATALOG_ROLE or a direct grant. Without either
// the view is not there for the user (ORA-00942), which the watch is told as it is.
class OracleInspector : public LockInspector {
public:
    explicit OracleInspector(Connection& own)
        : query_(own, support::InspectorQueryName, FetchMode::All),
          owner_(own.Param(QStringLiteral("User_Name")).toUpper()) {}

    // ROW_WAIT_OBJ# quoted, as Oracle keeps it: unquoted, PostgreSQL reads its # as an operator,
    // and the watch's tests run this inspector there, where V$SESSION is missing as it is to an
    // owner without the grant.
    std::optional<LockWait> Waiting(const QString& session) override {
        query_.Open(
            QStringLiteral("select trunc(s.WAIT_TIME_MICRO / 1000) as WAITED, o.OBJECT_NAME as "
                           "TABLE_NAME, b.PROCESS, b.PROGRAM, b.MACHINE as CLIENT from V$SESSION "
                           "s join V$SESSION b on b.SID = s.BLOCKING_SESSION left join "
                           "ALL_OBJECTS o on o.OBJECT_ID = s.\"ROW_WAIT_OBJ#\" where s.SID = %1 "
                           "and s.STATE = 'WAITING' and s.BLOCKING_SESSION_STATUS = 'VALID'")
                .arg(session.toLongLong()));
        if (query_.IsEmpty())
            return std::nullopt;
        LockWait wait;
        wait.milliseconds = query_.FieldByName(QStringLiteral("WAITED")).AsString().toLongLong();
        wait.table = query_.FieldByName(QStringLiteral("TABLE_NAME")).AsString();
        wait.holders.append(support::HolderIn(query_));
        return wait;
    }

    // V$SESSION is a public synonym for SYS.V_$SESSION, the view a grant names.
    QString Grant() const override {
        return QStringLiteral("GRANT SELECT ON V_$SESSION TO ") + owner_;
    }

private:
    Query query_;
    QString owner_;
};

// Qt's driver gives Oracle's error number as the native code ("942" for ORA-00942).
ErrorKind kindOf(int code, const QString& text) {
    switch (code) {
    case 1031: // insufficient privileges
        return ErrorKind::NoPrivilege;
    case 6550: // a PL/SQL compilation error; a package the user may not execute is, to that user,
               // an undeclared identifier
        return text.contains(QLatin1String("PLS-00201")) ? ErrorKind::NoPrivilege
                                                         : ErrorKind::Other;
    case 942:  // table or view does not exist
    case 2289: // sequence does not exist
    case 4043: // object does not exist
        return ErrorKind::NoSuchObject;
    case 1013: // user requested cancel of current operation
        return ErrorKind::LockWaitCancelled;
    case 28:    // your session has been killed
    case 1012:  // not logged on
    case 1089:  // immediate shutdown in progress
    case 1092:  // instance terminated
    case 3113:  // end-of-file on communication channel
    case 3114:  // not connected
    case 3135:  // connection lost contact
    case 12537: // TNS: connection closed
    case 12541: // TNS: no listener
    case 12570: // TNS: packet reader failure
        return ErrorKind::ConnectionLost;
    default:
        return ErrorKind::Other;
    }
}

class Oracle : public Backend {
public:
    QString QtDriver() const override { return QStringLiteral("QOCI"); }

    void Prepare(QSqlDatabase&) const override {}

    // Fixed number and date formats whatever NLS_LANG the server or the client has, so that
    // numbers sent as text read back alike ('12.5', never '12,5') and dates are day first.
    // A DDL statement waits for a lock no longer than the run's limit (and the margin the lock
    // watch needs to name the holder first). Oracle has no such limit for DML.
    QStringList SessionStatements(const Connection& connection) const override {
        QStringList statements{QStringLiteral("ALTER SESSION SET NLS_NUMERIC_CHARACTERS = '.,'"),
                               QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/RR'")};
        if (connection.LockLimit() > 0)
            statements.append(
                QStringLiteral("ALTER SESSION SET DDL_LOCK_TIMEOUT = %1")
                    .arg(std::min<qint64>(qint64(connection.LockLimit()) + LockTimeoutMargin,
                                          1000000)));
        return statements;
    }

    void Verify(QSqlDatabase&, const Connection&) const override {}

    QString Translate(const QSqlDatabase&, const QString& statement) const override {
        return statement;
    }

    // Data definition and PL/SQL: Oracle commits before and after them.
    bool CommitsImplicitly(StatementKind kind) const override {
        return kind == StatementKind::CommitsImplicitly;
    }

    DatabaseError Error(const QSqlError& error) const override {
        const QString text = DriverMessage(error);
        bool number = false;
        const int code = error.nativeErrorCode().toInt(&number);
        return DatabaseError(text, number ? kindOf(code, text) : ErrorKind::Other);
    }

    std::unique_ptr<SessionLock> MakeSessionLock(Connection& connection,
                                                 const QString& name) const override {
        return std::make_unique<OracleUserLock>(connection, name);
    }

    std::unique_ptr<WatchedSession> MakeWatchedSession() const override {
        return std::make_unique<OracleSession>();
    }

    std::unique_ptr<LockInspector> MakeLockInspector(Connection& own) const override {
        return std::make_unique<OracleInspector>(own);
    }
};

} // namespace

const Backend& OracleBackend() {
    static const Oracle backend;
    return backend;
}

} // namespace platform::db
