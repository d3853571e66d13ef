#pragma once

#include "platform/db/StatementJournal.h"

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
    // The value of a parameter, its name in any case; empty when it is not given.
    QString Param(const QString& name) const;

    bool Connected() const;
    void Open();
    void Close();

    // Where every statement of this connection is recorded; none when nullptr.
    void SetJournal(JournalSink* journal) { journal_ = journal; }
    JournalSink* Journal() const { return journal_; }

    // For the queries of this connection: the open database.
    QSqlDatabase Database();
    // The statement as the database underneath must receive it; on PostgreSQL, refused with
    // Oracle's error where Oracle would refuse it.
    QString Translate(const QString& statement) const;

    // What the connection sends when it opens, for its driver: Oracle gets fixed number and date
    // formats whatever NLS_LANG the server or the client has, so that numbers sent as text read
    // back alike ('12.5', never '12,5') and dates are day first; PostgreSQL gets the same date
    // order and the Oracle emulation after the working schema.
    QStringList SessionStatements() const;

private:
    void checkParams() const;
    void applySessionSettings(bool emulatesOracle);

    QString objectName_;
    QString qtName_;
    QStringList params_;
    JournalSink* journal_ = nullptr;
    bool emulatesOracle_ = false;
};

// "Name=Value;Name=Value" as read from the environment, split into entries.
QStringList ParseParams(const QString& text);

// One "Name=Value" entry, blanks around the name and the value dropped; the name is empty when the
// entry has no '='.
struct ConnectionParam {
    QString name;
    QString value;
};
ConnectionParam SplitParam(const QString& entry);
// The entries fit to be shown or written down: the password, however its name is spelt, is left
// out, and so is whatever cannot be read as "Name=Value" (a password typed without its name).
QStringList ParamsWithoutPassword(const QStringList& params);

} // namespace platform::db
