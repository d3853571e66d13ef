/*
 * Chooses a backend from the driver id and hands the making of session locks, watched sessions and
 * lock inspectors to the connection's own backend. Alongside these, it holds the helpers the
 * backends share.
 */
#include "platform/db/Backend.h"

#include "platform/db/BackendSupport.h"
#include "platform/db/Connection.h"
#include "platform/db/SessionLock.h"

#include <QCoreApplication>
#include <QSysInfo>

namespace platform::db {

// The one place that reads which database a connection is for.
const Backend& Backend::For(const QString& driverId) {
    // "ora" and "ORA" also choose Oracle; an empty or any other id throws.
    if (driverId.compare(QLatin1String("Ora"), Qt::CaseInsensitive) == 0)
        return OracleBackend();
    if (driverId.compare(QLatin1String("PG"), Qt::CaseInsensitive) == 0)
        return PostgresBackend();
    throw DatabaseError(
        QStringLiteral("DriverID desconhecido: '%1' (conhecidos: Ora, PG)").arg(driverId));
}

std::unique_ptr<SessionLock> MakeSessionLock(Connection& connection, const QString& name) {
    return connection.backend().MakeSessionLock(connection, name);
}

std::unique_ptr<WatchedSession> MakeWatchedSession(Connection& connection) {
    return connection.backend().MakeWatchedSession();
}

std::unique_ptr<LockInspector> MakeLockInspector(Connection& own) {
    return own.backend().MakeLockInspector(own);
}

namespace support {

QString Literal(const QString& text) {
    // The copy is needed because replace changes its string: O'Brien becomes 'O''Brien'.
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString SessionLabel() {
    return QStringLiteral("manutencao %1@%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QSysInfo::machineHostName())
        .left(63);
}

BlockingSession HolderIn(const Query& query) {
    // Every inspector's query must name its columns PROCESS, PROGRAM and CLIENT.
    return {query.FieldByName(QStringLiteral("PROCESS")).AsString(),
            query.FieldByName(QStringLiteral("PROGRAM")).AsString(),
            query.FieldByName(QStringLiteral("CLIENT")).AsString()};
}

} // namespace support

} // namespace platform::db
