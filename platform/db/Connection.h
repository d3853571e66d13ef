#pragma once

#include "platform/db/StatementJournal.h"
#include "platform/db/StatementWatch.h"

#include <QSqlDatabase>
#include <QStringList>

namespace platform::db {

// The one connection of a data module. Its parameters are "Name=Value" entries: DriverID=Ora opens
// Oracle through Qt's OCI driver; DriverID=PG opens PostgreSQL (tests and the sample installation).
// It opens on the first statement, stays open, and commits every statement as it runs.
class Connection {
public:
    explicit Connection(QString objectName);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& objectName() const { return objectName_; }
    QStringList& Params() { return params_; }
    const QStringList& Params() const { return params_; }
    QString Param(const QString& name) const;

    bool Connected() const;
    void Open();
    void Close();

    // Where every statement of this connection is recorded; none when nullptr.
    void SetJournal(JournalSink* journal) { journal_ = journal; }
    JournalSink* Journal() const { return journal_; }
    // Told when each statement starts and ends; none when nullptr.
    void SetWatch(StatementWatch* watch) { watch_ = watch; }
    StatementWatch* Watch() const { return watch_; }

    // For the queries of this connection: the open database.
    QSqlDatabase Database();
    // The statement as the database underneath must receive it.
    QString Translate(const QString& statement) const;

    // What the connection sends when it opens, for its driver: Oracle gets fixed number and date
    // formats whatever NLS_LANG the server or the client has, so that numbers sent as text read
    // back alike ('12.5', never '12,5') and dates are day first; PostgreSQL gets the same date
    // order and the Oracle emulation after the working schema.
    QStringList SessionStatements() const;

private:
    void applySessionSettings(bool emulatesOracle);

    QString objectName_;
    QString qtName_;
    QStringList params_;
    JournalSink* journal_ = nullptr;
    StatementWatch* watch_ = nullptr;
    bool emulatesOracle_ = false;
};

// "Name=Value;Name=Value" as read from the environment, split into entries.
QStringList ParseParams(const QString& text);

} // namespace platform::db
