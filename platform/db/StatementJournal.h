#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <mutex>

namespace platform::db {

// A statement as the program sent it, before any translation for the database underneath, with
// the name of the query that sent it.
struct JournalEntry {
    QString query;
    QString statement;

    bool operator==(const JournalEntry&) const = default;
};

// Everything known of one statement once it has ended.
struct StatementRecord {
    QDateTime time; // when it was sent
    int step = 0;   // the step and pass of the run that sent it; 0 outside the steps
    int pass = 0;
    QString query;
    QString statement;
    qint64 rows = -1; // affected or fetched; -1 when the database does not tell
    qint64 microseconds = 0;
    QString error; // the database's message when the statement failed
};

// Receives every statement of a connection, when it is sent and when it has ended, and the
// lines the program adds about itself (its start, its messages, its end). Notes come from the
// lock watch's thread too.
class JournalSink {
public:
    virtual ~JournalSink() = default;

    // Where the statements that follow come from; (0, 0) outside the run's steps.
    void SetStep(int step, int pass);

    // Called by the queries: Sent before the statement goes out, Finished once it has ended.
    void Sent(const QString& query, const QString& statement);
    void Finished(qint64 rows, qint64 microseconds, const QString& error = {});
    // A statement a dry run did not send, because no rollback would undo it.
    void Withheld(const QString& query, const QString& statement);
    // A select whose rows were read on demand, closed once rows of them had been read. Its
    // statement's line ended when it opened, before its rows were known.
    void Read(const QString& query, const QString& statement, qint64 rows);

    // A line about the run itself: its kind, then its fields.
    void Note(const QString& kind, const QStringList& fields);
    // Puts what has been written on the disk itself, where a power cut leaves it.
    void Sync();
    // The last statement sent, with its step and pass.
    StatementRecord LastSent();

protected:
    // Called with mutex_ held, one at a time whatever the threads.
    virtual void sent(const StatementRecord& record) = 0;
    virtual void finished(const StatementRecord& record) = 0;
    virtual void withheld(const StatementRecord& record) = 0;
    virtual void read(const StatementRecord& record) = 0;
    virtual void note(const QString& kind, const QStringList& fields) = 0;
    virtual void sync() {}

    // Held by every entry point, and by whatever else in a sink touches what they write.
    std::mutex mutex_;

private:
    StatementRecord current_;
    int step_ = 0;
    int pass_ = 0;
};

// The journal kept in memory, for tests. Notes may come from another thread while a statement
// runs; read it once the writers are done.
class StatementJournal : public JournalSink {
public:
    struct NoteLine {
        QString kind;
        QStringList fields;
    };

    const QVector<StatementRecord>& records() const { return records_; }
    QVector<JournalEntry> entries() const;
    QStringList statements() const;
    const QVector<NoteLine>& notes() const { return notes_; }
    const QVector<StatementRecord>& withheld() const { return withheld_; }
    // The selects read on demand, as each was closed, with the rows read.
    const QVector<StatementRecord>& reads() const { return reads_; }
    void clear() {
        const std::lock_guard lock(mutex_);
        records_.clear();
        notes_.clear();
        withheld_.clear();
        reads_.clear();
    }

protected:
    void sent(const StatementRecord&) override {}
    void finished(const StatementRecord& record) override { records_.append(record); }
    void withheld(const StatementRecord& record) override { withheld_.append(record); }
    void read(const StatementRecord& record) override { reads_.append(record); }
    void note(const QString& kind, const QStringList& fields) override {
        notes_.append({kind, fields});
    }

private:
    QVector<StatementRecord> records_;
    QVector<StatementRecord> withheld_;
    QVector<StatementRecord> reads_;
    QVector<NoteLine> notes_;
};

} // namespace platform::db
