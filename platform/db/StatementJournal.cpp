/*
 * JournalSink's entry points each take mutex_, stamp the record with the step and pass last given
 * to SetStep, and hand it to one protected hook, so a sink's hooks never run at once even when
 * notes arrive from another thread. Sent keeps its record in current_, and Finished fills in that
 * same record, so each Finished completes the latest Sent. Withheld and Read build records of
 * their own and leave current_ alone. StatementJournal only turns its kept records into lists.
 */
#include "platform/db/StatementJournal.h"

namespace platform::db {

void JournalSink::SetStep(int step, int pass) {
    const std::lock_guard lock(mutex_);
    step_ = step;
    pass_ = pass;
}

void JournalSink::Sent(const QString& query, const QString& statement) {
    const std::lock_guard lock(mutex_);
    // Rows start at -1, unknown, and time at 0, until Finished gives them.
    current_ = {QDateTime::currentDateTime(), step_, pass_, query, statement, -1, 0, {}};
    sent(current_);
}

void JournalSink::Finished(qint64 rows, qint64 microseconds, const QString& error) {
    const std::lock_guard lock(mutex_);
    // With no Sent before it, this completes the default record, whose query and statement are
    // empty.
    current_.rows = rows;
    current_.microseconds = microseconds;
    current_.error = error;
    finished(current_);
}

void JournalSink::Withheld(const QString& query, const QString& statement) {
    const std::lock_guard lock(mutex_);
    withheld({QDateTime::currentDateTime(), step_, pass_, query, statement, -1, 0, {}});
}

void JournalSink::Read(const QString& query, const QString& statement, qint64 rows) {
    const std::lock_guard lock(mutex_);
    // The rows are known here, but the time spent is not, so microseconds stays 0.
    read({QDateTime::currentDateTime(), step_, pass_, query, statement, rows, 0, {}});
}

void JournalSink::Note(const QString& kind, const QStringList& fields) {
    const std::lock_guard lock(mutex_);
    note(kind, fields);
}

// The copy is taken under the lock, so a reader on another thread gets a whole record, never one
// that Finished is half way through.
StatementRecord JournalSink::LastSent() {
    const std::lock_guard lock(mutex_);
    return current_;
}

void JournalSink::Sync() {
    const std::lock_guard lock(mutex_);
    sync();
}

// Only the query and statement are kept; step, pass, rows, time and error are dropped.
QVector<JournalEntry> StatementJournal::entries() const {
    QVector<JournalEntry> result;
    for (const auto& record : records_)
        result.append({record.query, record.statement});
    return result;
}

QStringList StatementJournal::statements() const {
    QStringList result;
    for (const auto& record : records_)
        result.append(record.statement);
    return result;
}

} // namespace platform::db
