#pragma once

#include "platform/db/StatementJournal.h"

#include <QFile>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace platform::db {

// The journal streamed to a UTF-8 text file: one line per statement or note, tab-separated
// fields with tabs, line breaks and backslashes escaped (\t, \n, \r, \\). A statement's line is
// written up to the statement when it is sent and completed with its rows, duration and error
// when it ends, each part flushed at once: a killed process leaves every line up to the last
// statement sent, and nothing is kept in memory.
//   <time> SQL <step> <pass> <query> <statement> <rows> <microseconds> <error>
//   <time> <kind> <fields...>
//   <time> NAO_SIMULADO <step> <pass> <query> <statement>   (withheld by a dry run)
//   <time> LIDAS <step> <pass> <query> <statement> <rows>   (a select read on demand, closed)
// Step, pass and rows read "-" when there are none. A note written while a statement runs (from
// another thread: a lock wait's warning) ends that statement's line there, and the statement's
// line is written whole again once it has ended. The first statement of the run's steps is on the
// disk itself, with every line before it, before it is sent: a power cut never loses the fact
// that the steps began.
class JournalFile : public JournalSink {
public:
    // A new file <folder>/<name>.log (or <name>_2.log, ... when that exists). Answers nullptr and
    // sets problem when the folder cannot take it.
    static std::unique_ptr<JournalFile> Create(const QString& folder, const QString& name,
                                               QString& problem);

    QString fileName() const { return file_.fileName(); }
    // Told once, the first time a line cannot be written; the run goes on without the rest.
    void OnWriteFailure(std::function<void(const QString& problem)> report) {
        const std::lock_guard lock(mutex_);
        report_ = std::move(report);
    }

    static QString Escape(QString field);

    // One line as written: its time, its kind and its fields unescaped (a statement's step, pass,
    // query, statement, then rows, microseconds and error once it has ended). Answers nothing for
    // a line this journal does not write.
    struct Line {
        QDateTime time;
        QString kind;
        QStringList fields;
    };
    static std::optional<Line> Parse(QStringView line);

protected:
    void sent(const StatementRecord& record) override;
    void finished(const StatementRecord& record) override;
    void withheld(const StatementRecord& record) override;
    void read(const StatementRecord& record) override;
    void note(const QString& kind, const QStringList& fields) override;
    void sync() override;

private:
    JournalFile() = default;
    void write(const QString& text);
    QString systemReason() const;
    void endOpenLine();
    static QString statementPart(const StatementRecord& record);

    QFile file_;
    bool lineOpen_ = false;
    bool lineCut_ = false; // a note cut the running statement's line
    bool failed_ = false;
    bool stepsBegan_ = false;
    std::function<void(const QString&)> report_;
};

} // namespace platform::db
