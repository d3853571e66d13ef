#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/PackedRows.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace platform::db {

// One column of the current row. Numbers arrive as exact text and are converted on request.
class Field {
public:
    Field(QString name, QVariant value) : name_(std::move(name)), value_(std::move(value)) {}

    bool IsNull() const { return value_.isNull(); }
    QString AsString() const;
    int AsInteger() const;
    double AsFloat() const;
    QDateTime AsDateTime() const;

private:
    QString name_;
    QVariant value_;
};

enum class FetchMode { OnDemand, All };

// A statement on a connection: its text as lines, run as a select (Open) or not (ExecSQL).
class Query {
public:
    class StatementText {
    public:
        void Clear();
        void Add(const QString& line);
        // A statement of one line, as nearly all are, is shared rather than joined anew.
        QString Text() const { return lines_.size() == 1 ? lines_.front() : lines_.join(u'\n'); }

    private:
        friend class Query;
        explicit StatementText(Query& owner) : owner_(owner) {}
        Query& owner_;
        QStringList lines_;
    };

    Query(Connection& connection, QString objectName, FetchMode mode = FetchMode::OnDemand);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    const QString& objectName() const { return objectName_; }
    FetchMode fetchMode() const { return mode_; }
    Connection& connection() const { return connection_; }
    StatementText& SQL() { return sql_; }

    void Open();
    // Replaces the statement with this one, then opens.
    void Open(const QString& statement);
    void ExecSQL();
    void Close();
    bool Active() const { return active_; }

    bool IsEmpty() const;
    bool Eof() const;
    void Next();
    // Rows fetched so far: all of them when the query fetches everything on open.
    int RecordCount() const { return fetched_; }
    Field FieldByName(const QString& name) const;

private:
    friend class Connection;
    friend class DryRun;
    // Made on the first statement and kept: a cursor made anew for each statement cost as much
    // as everything else the query does on the client.
    QSqlQuery& cursor();
    void releaseCursor();
    // Close; a select read on demand journals the rows it read, when journaled.
    void close(bool journaled);
    void connectionGone();
    int columnOf(const QString& name) const;
    QSqlQuery& run();
    // Runs a statement that returns no rows; answers the rows it changed.
    qint64 execute();
    DatabaseError returnsNoRows() const;
    void finished(qint64 rows, const QString& error = {});
    void fetchRow();

    Connection& connection_;
    QString objectName_;
    FetchMode mode_;
    StatementText sql_;
    std::unique_ptr<QSqlQuery> cursor_;
    quint64 cursorBoundaries_ = 0; // the connection's transaction boundaries when it was made
    bool cursorInTransaction_ = false;
    bool attached_ = true;  // while the connection lives
    bool holding_ = false;  // the cursor holds the last statement's result
    QStringList columns_;   // the names of the select's columns
    QVector<QVariant> row_; // the current row's values, in the order of columns_
    PackedRows stored_;     // every row, when the query fetches them all on open
    int current_ = 0;
    int fetched_ = 0;
    bool active_ = false;
    bool exhausted_ = false;
    QElapsedTimer clock_;
};

} // namespace platform::db
