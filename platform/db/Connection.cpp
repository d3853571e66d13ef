#include "platform/db/Connection.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/OracleEmulation.h"
#include "platform/db/Query.h"
#include "platform/db/StatementKind.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <atomic>
#include <utility>

namespace platform::db {

namespace {

QString uniqueQtName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("manutencao-%1").arg(++counter);
}

// Journaled under the connection's own name, like every statement it sends.
void executeOrThrow(QSqlDatabase db, JournalSink* journal, const QString& name,
                    const QString& statement) {
    if (journal)
        journal->Sent(name, statement);
    QElapsedTimer clock;
    clock.start();
    QSqlQuery query(db);
    const bool ok = query.exec(statement);
    const QString error = ok ? QString() : DriverMessage(query.lastError());
    if (journal)
        journal->Finished(-1, clock.nsecsElapsed() / 1000, error);
    if (!ok)
        throw DatabaseError(error);
}

} // namespace

Connection::Connection(QString objectName)
    : objectName_(std::move(objectName)), qtName_(uniqueQtName()) {}

Connection::~Connection() {
    Close();
    for (Query* query : queries_)
        query->connectionGone();
}

void Connection::Attach(Query& query) {
    queries_.push_back(&query);
}

void Connection::Detach(Query& query) {
    std::erase(queries_, &query);
}

QString Connection::Param(const QString& name) const {
    for (const auto& entry : params_)
        if (const auto param = SplitParam(entry);
            param.name.compare(name, Qt::CaseInsensitive) == 0)
            return param.value;
    return {};
}

// Every entry must be one the connection reads: a misspelt name would be silently ignored, and a
// password under it would go unused.
void Connection::checkParams() const {
    static const QStringList known = {QStringLiteral("DriverID"),  QStringLiteral("Database"),
                                      QStringLiteral("User_Name"), QStringLiteral("Password"),
                                      QStringLiteral("Server"),    QStringLiteral("Port"),
                                      QStringLiteral("Schema")};
    for (qsizetype position = 0; position < params_.size(); ++position) {
        const ConnectionParam param = SplitParam(params_[position]);
        // The entry's text may be a password: only its name, if any, is repeated.
        if (param.name.isEmpty())
            throw DatabaseError(QStringLiteral("Parâmetro de conexão sem nome (esperado "
                                               "Nome=Valor) na posição %1")
                                    .arg(position + 1));
        if (!known.contains(param.name, Qt::CaseInsensitive))
            throw DatabaseError(
                QStringLiteral("Parâmetro de conexão desconhecido: %1 (conhecidos: %2)")
                    .arg(param.name, known.join(QStringLiteral(", "))));
    }
    if (const QString port = Param(QStringLiteral("Port")); !port.isEmpty()) {
        bool number = false;
        const int value = port.toInt(&number);
        if (!number || value < 1 || value > 65535)
            throw DatabaseError(
                QStringLiteral("Parâmetro de conexão Port inválido: '%1' não é um número de porta")
                    .arg(port));
    }
}

bool Connection::Connected() const {
    return database_.isOpen();
}

void Connection::Open() {
    if (Connected())
        return;
    checkParams();
    const QString driverId = Param(QStringLiteral("DriverID"));
    QString driver;
    if (driverId.compare(QLatin1String("Ora"), Qt::CaseInsensitive) == 0)
        driver = QStringLiteral("QOCI");
    else if (driverId.compare(QLatin1String("PG"), Qt::CaseInsensitive) == 0)
        driver = QStringLiteral("QPSQL");
    else
        throw DatabaseError(
            QStringLiteral("DriverID desconhecido: '%1' (conhecidos: Ora, PG)").arg(driverId));
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw DatabaseError(QStringLiteral("O driver %1 de DriverID=%2 não está disponível nesta "
                                           "máquina (a sua biblioteca cliente não está "
                                           "instalada)")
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
    // Held once, here: a failed setting closes the connection, which nothing else may hold then.
    database_ = std::exchange(db, QSqlDatabase());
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
    try {
        if (emulatesOracle)
            InstallOracleEmulation(database_);
        for (const QString& setting : SessionStatements())
            executeOrThrow(database_, journal_, objectName_, setting);
        // A search path naming a schema that does not exist is taken without a word, and the
        // first table read would then be the one said to be missing.
        if (const QString schema = Param(QStringLiteral("Schema"));
            emulatesOracle && !schema.isEmpty()) {
            // The connection's own check, like the emulation's installation: not journaled.
            QSqlQuery query(database_);
            if (!query.exec(QStringLiteral("select 1 from pg_namespace where nspname = '%1'")
                                .arg(QString(schema).replace(u'\'', QStringLiteral("''")))) ||
                !query.next())
                throw DatabaseError(
                    QStringLiteral("O esquema %1 não existe nesta base de dados").arg(schema));
        }
    } catch (const DatabaseError&) {
        Close();
        throw;
    }
    emulatesOracle_ = emulatesOracle;
}

QString Connection::Translate(const QString& statement) const {
    return emulatesOracle_ ? PrepareForPostgres(database_, statement) : statement;
}

void Connection::Close() {
    if (!QSqlDatabase::contains(qtName_))
        return;
    // A cursor left on a closed connection would hold on to its driver.
    for (Query* query : queries_)
        query->releaseCursor();
    database_.close();
    database_ = QSqlDatabase();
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
    return database_;
}

ConnectionParam SplitParam(const QString& entry) {
    const qsizetype equals = entry.indexOf(u'=');
    if (equals < 0)
        return {{}, entry.trimmed()};
    return {entry.left(equals).trimmed(), entry.mid(equals + 1).trimmed()};
}

QStringList ParamsWithoutPassword(const QStringList& params) {
    QStringList shown;
    for (const auto& entry : params)
        if (const auto param = SplitParam(entry);
            !param.name.isEmpty() &&
            param.name.compare(QLatin1String("Password"), Qt::CaseInsensitive) != 0)
            shown.append(param.name + u'=' + param.value);
    return shown;
}

QStringList ParseParams(const QString& text) {
    QStringList entries;
    for (const auto& part : text.split(u';', Qt::SkipEmptyParts))
        if (const QString entry = part.trimmed(); !entry.isEmpty())
            entries.append(entry);
    return entries;
}

} // namespace platform::db
