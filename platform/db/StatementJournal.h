#pragma once

#include <QString>
#include <QVector>

namespace platform::db {

// Every statement as the program sent it, before any translation for the database underneath,
// with the name of the query that sent it.
struct JournalEntry {
    QString query;
    QString statement;

    bool operator==(const JournalEntry&) const = default;
};

class StatementJournal {
public:
    void record(const QString& query, const QString& statement) {
        entries_.append({query, statement});
    }
    const QVector<JournalEntry>& entries() const { return entries_; }
    QStringList statements() const;
    void clear() { entries_.clear(); }

private:
    QVector<JournalEntry> entries_;
};

inline QStringList StatementJournal::statements() const {
    QStringList result;
    for (const auto& entry : entries_)
        result.append(entry.statement);
    return result;
}

} // namespace platform::db
