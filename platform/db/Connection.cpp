#include "platform/db/Connection.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/OracleEmulation.h"
#include "platform/db/StatementKind.h"

#include <QSqlQuery>
#include <atomic>

namespace platform::db {

namespace {

QString uniqueQtName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("manutencao-%1").arg(++counter);
}

} // namespace

Connection::Connection(QString objectName)
    : objectName_(std::move(objectName)), qtName_(uniqueQtName()) {}

Connection::~Connection() {
    Close();
}

QString Connection::Param(const QString& name) const {
    const QString prefix = name + u'=';
    for (const auto& entry : params_)
        if (entry.startsWith(prefix, Qt::CaseInsensitive))
            return entry.mid(prefix.size());
    return {};
}

bool Connection::Connected() const {
    return QSqlDatabase::contains(qtName_) && QSqlDatabase::database(qtName_, false).isOpen();
}

void Connection::Open() {
    if (Connected())
        return;
    const QString driverId = Param(QStringLiteral("DriverID"));
    QString driver;
    if (driverId.compare(QLatin1String("Ora"), Qt::CaseInsensitive) == 0)
        driver = QStringLiteral("QOCI");
    else if (driverId.compare(QLatin1String("PG"), Qt::CaseInsensitive) == 0)
        driver = QStringLiteral("QPSQL");
    else
        throw DatabaseError(QStringLiteral("Unknown DriverID '%1'").arg(driverId));
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw DatabaseError(QStringLiteral("Driver %1 for DriverID=%2 is not available on this "
                                           "machine (its client library is not installed)")
                                .arg(driver, driverId));

    QSqlDatabase db = QSqlDatabase::contains(qtName_) ? QSqlDatabase::database(qtName_, false)
                                                      : QSqlDatabase::addDatabase(driver, qtName_);
    db.setDatabaseName(Param(QStringLiteral("Database")));
    db.setUserName(Param(QStringLiteral("User_Name")));
    db.setPassword(Param(QStringLiteral("Password")));
    if (const QString server = Param(QStringLiteral("Server")); !server.isEmpty())
        db.setHostName(server);
    if (const QString port = Param(QStringLiteral("Port")); !port.isEmpty())
        db.setPort(port.toInt());
    if (!db.open()) {
        const QString message = DriverMessage(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(qtName_);
        throw DatabaseError(message);
    }
    applySessionSettings(driver == QLatin1String("QPSQL"));
}

QStringList Connection::SessionStatements() const {
    if (Param(QStringLiteral("DriverID")).compare(QLatin1String("Ora"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("ALTER SESSION SET NLS_NUMERIC_CHARACTERS = '.,'"),
                QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/RR'")};
    // New tables must land in the working schema, so the emulation comes after it.
    const QString schema = Param(QStringLiteral("Schema"));
    return {QStringLiteral("set DateStyle to 'ISO, DMY'"),
            QStringLiteral("set search_path to %1, %2")
                .arg(schema.isEmpty() ? QStringLiteral("\"$user\", public")
                                      : QStringLiteral("\"%1\"").arg(schema),
                     QLatin1String(OracleCompatSchema))};
}

void Connection::applySessionSettings(bool emulatesOracle) {
    QSqlDatabase db = QSqlDatabase::database(qtName_, false);
    try {
        if (emulatesOracle)
            InstallOracleEmulation(db);
        QSqlQuery query(db);
        for (const QString& setting : SessionStatements())
            if (!query.exec(setting))
                throw DatabaseError(DriverMessage(query.lastError()));
    } catch (const DatabaseError&) {
        Close();
        throw;
    }
    emulatesOracle_ = emulatesOracle;
}

QString Connection::Translate(const QString& statement) const {
    return emulatesOracle_ ? TranslateForPostgres(statement) : statement;
}

void Connection::Close() {
    if (!QSqlDatabase::contains(qtName_))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(qtName_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(qtName_);
}

void Connection::Begin() {
    QSqlDatabase db = Database();
    if (!db.transaction())
        throw DatabaseError(DriverMessage(db.lastError()));
}

void Connection::Rollback() {
    QSqlDatabase db = Database();
    if (!db.rollback())
        throw DatabaseError(DriverMessage(db.lastError()));
}

void Connection::BeginSimulation(SimulationObserver& observer, bool asOracle) {
    Begin();
    simulation_ = &observer;
    oracleRule_ =
        asOracle ||
        Param(QStringLiteral("DriverID")).compare(QLatin1String("Ora"), Qt::CaseInsensitive) == 0;
    withheldAny_ = false;
}

void Connection::EndSimulation() {
    simulation_ = nullptr;
    Rollback();
}

namespace {

// Journaled under the connection's own name, like every statement it sends.
void executeOrThrow(QSqlDatabase db, JournalSink* journal, const QString& name,
                    const QString& statement) {
    if (journal)
        journal->Sent(name, statement);
    QSqlQuery query(db);
    const bool ok = query.exec(statement);
    const QString error = ok ? QString() : DriverMessage(query.lastError());
    if (journal)
        journal->Finished(-1, 0, error);
    if (!ok)
        throw DatabaseError(error);
}

} // namespace

void Connection::Savepoint() {
    executeOrThrow(Database(), journal_, objectName_,
                   QStringLiteral("SAVEPOINT MANUTENCAO_SIMULACAO"));
}

void Connection::RollbackToSavepoint() {
    executeOrThrow(Database(), journal_, objectName_,
                   QStringLiteral("ROLLBACK TO SAVEPOINT MANUTENCAO_SIMULACAO"));
}

bool Connection::Withholds(const QString& statement) const {
    if (!simulation_)
        return false;
    switch (KindOf(statement)) {
    case StatementKind::EndsTransaction:
        return true;
    case StatementKind::CommitsImplicitly:
        return oracleRule_;
    default:
        return false;
    }
}

QSqlDatabase Connection::Database() {
    Open();
    return QSqlDatabase::database(qtName_, false);
}

QStringList ParseParams(const QString& text) {
    QStringList entries;
    for (const auto& part : text.split(u';', Qt::SkipEmptyParts))
        if (const QString entry = part.trimmed(); !entry.isEmpty())
            entries.append(entry);
    return entries;
}

} // namespace platform::db
