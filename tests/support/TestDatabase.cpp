/*
 * Connects tests to the private PostgreSQL cluster whose socket folder and port the test run
 * writes into state files. Each FreshSchema opens an administrator session under its own
 * connection name and creates a login role and a schema owned by it. That session then keeps
 * acting as the owner, and exec, scalar and execAsAdministrator all run on it. The destructor
 * drops the schema and the role.
 */
#include "tests/support/TestDatabase.h"

#include "platform/db/OracleEmulation.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Each state file holds one value; trimming removes its line ending.
QString stateFile(const QString& name) {
    const QString dir = qEnvironmentVariable("MANUTENCAO_PG_STATE");
    if (dir.isEmpty())
        throw std::runtime_error("MANUTENCAO_PG_STATE is not set: run the tests through ctest, "
                                 "which starts the private PostgreSQL cluster");
    QFile file(dir + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            ("The PostgreSQL cluster is not running (no " + file.fileName() + ")").toStdString());
    return QString::fromUtf8(file.readAll()).trimmed();
}

void run(QSqlDatabase db, const QString& statement) {
    QSqlQuery query(db);
    if (!query.exec(statement))
        throw std::runtime_error((statement + ": " + query.lastError().text()).toStdString());
}

} // namespace

// A refused statement adds a non-fatal failure instead of throwing; with no row to read, the
// answer is then 0.
int ScalarOn(QSqlQuery& query, const QString& statement) {
    if (!query.exec(statement))
        ADD_FAILURE() << statement.toStdString() << ": " << query.lastError().text().toStdString();
    return query.next() ? query.value(0).toInt() : 0;
}

QSqlDatabase OpenClusterSession(const QString& connectionName) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    // A folder given as host name makes the driver connect through the Unix socket in it.
    db.setHostName(stateFile(QStringLiteral("socket_dir")));
    db.setPort(stateFile(QStringLiteral("port")).toInt());
    db.setUserName(QStringLiteral("postgres"));
    db.setDatabaseName(QStringLiteral("postgres"));
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    return db;
}

// The schema belongs to a role of its own, as the ERP's schema belongs to its owner: no superuser,
// no special rights, logging in with a password. The Oracle emulation is installed beforehand by
// the administrator, as a DBA would.
FreshSchema::FreshSchema()
    : name_(QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(12)),
      password_(QUuid::createUuid().toString(QUuid::Id128)),
      admin_(QStringLiteral("admin-") + name_) {
    QSqlDatabase db = OpenClusterSession(admin_);
    // The emulation is installed once per process, on the first schema's administrator session.
    static bool emulationInstalled = false;
    if (!emulationInstalled) {
        platform::db::InstallOracleEmulation(db);
        emulationInstalled = true;
    }
    // The role name is "t_" plus 12 hex digits of a UUID, so each schema gets a name of its own;
    // the password is a whole UUID.
    run(db, QStringLiteral("create role %1 login password '%2'").arg(name_, password_));
    run(db, QStringLiteral("create schema %1 authorization %1").arg(name_));
    // What the tests create here belongs to the owner, as if the owner had created it.
    run(db, QStringLiteral("set role ") + name_);
    run(db, QStringLiteral("set search_path to ") + name_);
    // Input dates are read day first, output dates in ISO form.
    run(db, QStringLiteral("set DateStyle to 'ISO, DMY'"));
}

FreshSchema::~FreshSchema() {
    {
        // The role is reset first because the session cannot drop the role it is acting as; the
        // schema goes before the role, which cannot be dropped while it owns objects. Failures
        // here are ignored.
        QSqlDatabase db = QSqlDatabase::database(admin_, false);
        QSqlQuery query(db);
        query.exec(QStringLiteral("reset role"));
        query.exec(QStringLiteral("drop schema ") + name_ + QStringLiteral(" cascade"));
        query.exec(QStringLiteral("delete from oracle_compat.compilation_errors where owner = '") +
                   name_ + u'\'');
        query.exec(QStringLiteral("drop role ") + name_);
        // The inner block destroys the handle and query before removeDatabase, which otherwise
        // warns about a connection still in use.
        db.close();
    }
    QSqlDatabase::removeDatabase(admin_);
}

// The program gets the owner's credentials, not the administrator's, so it runs with the owner's
// rights only.
QStringList FreshSchema::params() const {
    return {QStringLiteral("DriverID=PG"),
            QStringLiteral("Database=postgres"),
            QStringLiteral("Server=") + stateFile(QStringLiteral("socket_dir")),
            QStringLiteral("Port=") + stateFile(QStringLiteral("port")),
            QStringLiteral("User_Name=") + name_,
            QStringLiteral("Password=") + password_,
            QStringLiteral("Schema=") + name_};
}

void FreshSchema::exec(const QString& statements) const {
    // Each non-empty piece runs on the administrator session as the owner; the first error throws,
    // leaving earlier pieces applied.
    for (const auto& statement : statements.split(u';', Qt::SkipEmptyParts))
        if (!statement.trimmed().isEmpty())
            run(QSqlDatabase::database(admin_, false), statement);
}

void FreshSchema::execAsAdministrator(const QString& statements) const {
    const QSqlDatabase db = QSqlDatabase::database(admin_, false);
    // The owner role is restored on success and on error, so later calls run as the owner again.
    run(db, QStringLiteral("reset role"));
    try {
        exec(statements);
    } catch (...) {
        run(db, QStringLiteral("set role ") + name_);
        throw;
    }
    run(db, QStringLiteral("set role ") + name_);
}

QString FreshSchema::scalar(const QString& select) const {
    QSqlQuery query(QSqlDatabase::database(admin_, false));
    if (!query.exec(select) || !query.next())
        throw std::runtime_error((select + ": " + query.lastError().text()).toStdString());
    return query.value(0).toString();
}
