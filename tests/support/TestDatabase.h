#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

// A new session on the private cluster as its superuser, registered under connectionName. Like
// any Qt connection it belongs to the thread that opens it.
QSqlDatabase OpenClusterSession(const QString& connectionName);
// Runs statement through query, on any thread: the first column of its first row as a number, 0
// when there is none. A refusal fails the running test and answers 0.
int ScalarOn(QSqlQuery& query, const QString& statement);

// The private PostgreSQL cluster that the test run started. Every database test works in a
// fresh schema of its own, owned by a plain role of its own (the program logs in as that owner),
// both dropped when the test ends.
class FreshSchema {
public:
    FreshSchema();
    ~FreshSchema();
    FreshSchema(const FreshSchema&) = delete;
    FreshSchema& operator=(const FreshSchema&) = delete;

    const QString& name() const { return name_; }
    // Connection parameters for the program, in its "Name=Value" form, working in this schema.
    QStringList params() const;
    const QString& password() const { return password_; }
    // Runs statements (separated by semicolons) in the schema as its owner, outside the program;
    // throws on error.
    void exec(const QString& statements) const;
    // The same as the cluster's administrator, as a DBA would: what the owner may not do.
    void execAsAdministrator(const QString& statements) const;
    QString scalar(const QString& select) const;

private:
    QString name_;
    QString password_;
    QString admin_;
};
