/*
 * Writes a tab-separated UTF-8 journal to a new .log file, each line opening with a timestamp and
 * an upper-case kind. A statement's line is written in two halves: sent leaves it open, and
 * finished adds the rows, microseconds and error. A note written in between ends the open line and
 * marks it cut, and finished then writes a whole line, repeating the statement part. Escape keeps
 * tabs and line breaks in fields from splitting lines, and Parse reverses it. After a write fails,
 * the file takes no more writes and the reason is reported once.
 */
#include "platform/db/JournalFile.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

namespace platform::db {

namespace {

// Millisecond precision; Parse reads the time with the same format.
const QString TimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

QString timeField(const QDateTime& time) {
    return time.toString(TimeFormat);
}

// A step or pass number, "-" outside the steps.
QString positionField(int value, int width) {
    // The value is zero-padded to the width: step 3 at width 2 gives "03", and 0 gives "-".
    return value == 0 ? QStringLiteral("-")
                      : QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

std::unique_ptr<JournalFile> JournalFile::Create(const QString& folder, const QString& name,
                                                 QString& problem) {
    const QDir dir(folder);
    const QFileInfo info(QDir::cleanPath(folder));
    if (folder.isEmpty()) {
        problem = QStringLiteral("nenhuma pasta foi indicada (nome vazio)");
        return nullptr;
    }
    // A path naming a file gets its own message, distinct from a missing folder.
    if (info.exists() && !info.isDir()) {
        problem = QStringLiteral("%1 é um arquivo, não uma pasta")
                      .arg(QDir::toNativeSeparators(info.absoluteFilePath()));
        return nullptr;
    }
    if (!dir.exists()) {
        problem = QStringLiteral("a pasta %1 não existe").arg(QDir::toNativeSeparators(folder));
        return nullptr;
    }
    std::unique_ptr<JournalFile> journal(new JournalFile);
    // Tries name.log, then name_2.log up to name_100.log; NewOnly refuses an existing file, so an
    // earlier journal is never overwritten.
    for (int copy = 1;; ++copy) {
        const QString suffix = copy == 1 ? QString() : QStringLiteral("_%1").arg(copy);
        journal->file_.setFileName(dir.filePath(name + suffix + QStringLiteral(".log")));
        // Unbuffered: every line goes to the file as it is written, and a write that fails says
        // why at once.
        if (journal->file_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Text |
                                QIODevice::Unbuffered))
            return journal;
        // Gives up when the open failed for a reason other than the file existing, or at the
        // hundredth name.
        if (!journal->file_.exists() || copy == 100) {
            problem = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(journal->fileName()),
                                                   journal->file_.errorString());
            return nullptr;
        }
    }
}

QString JournalFile::Escape(QString field) {
    // Backslashes are doubled first, so the backslashes added below are not doubled again: a tab
    // becomes \t, while a literal backslash followed by t becomes \\t.
    field.replace(u'\\', QStringLiteral("\\\\"));
    field.replace(u'\t', QStringLiteral("\\t"));
    field.replace(u'\n', QStringLiteral("\\n"));
    field.replace(u'\r', QStringLiteral("\\r"));
    return field;
}

std::optional<JournalFile::Line> JournalFile::Parse(QStringView text) {
    const auto fields = text.split(u'\t');
    if (fields.size() < 2 || fields[1].isEmpty())
        return std::nullopt;
    Line line;
    line.time = QDateTime::fromString(fields[0].toString(), TimeFormat);
    // The kind may hold only upper-case letters and '_', as SQL and NAO_SIMULADO do.
    for (const QChar c : fields[1])
        if (!(c.isUpper() || c == u'_'))
            return std::nullopt;
    if (!line.time.isValid())
        return std::nullopt;
    line.kind = fields[1].toString();
    for (const QStringView field : fields.mid(2)) {
        QString value;
        value.reserve(field.size());
        for (qsizetype i = 0; i < field.size(); ++i) {
            QChar c = field[i];
            if (c == u'\\' && i + 1 < field.size()) {
                const QChar next = field[++i];
                c = next == u't'   ? QChar(u'\t')
                    : next == u'n' ? QChar(u'\n')
                    : next == u'r' ? QChar(u'\r')
                                   : next;
            }
            value.append(c);
        }
        line.fields.append(value);
    }
    return line;
}

void JournalFile::note(const QString& kind, const QStringList& fields) {
    // A note in the middle of a statement's line marks it cut, so finished later writes the
    // statement part again.
    if (lineOpen_)
        lineCut_ = true;
    endOpenLine();
    QStringList line{timeField(QDateTime::currentDateTime()), kind};
    for (const auto& field : fields)
        line.append(Escape(field));
    write(line.join(u'\t') + u'\n');
}

QString JournalFile::statementPart(const StatementRecord& record) {
    return QStringList{timeField(record.time),        QStringLiteral("SQL"),
                       positionField(record.step, 2), positionField(record.pass, 1),
                       Escape(record.query),          Escape(record.statement)}
        .join(u'\t');
}

void JournalFile::sent(const StatementRecord& record) {
    endOpenLine();
    lineCut_ = false;
    write(statementPart(record));
    lineOpen_ = true;
    // The first statement inside a step forces everything written so far to disk, once per file.
    if (record.step != 0 && !stepsBegan_) {
        stepsBegan_ = true;
        sync();
    }
}

void JournalFile::finished(const StatementRecord& record) {
    // Only a note sets lineCut_, so a line ended by sent, withheld or read gets no outcome here.
    if (!lineOpen_ && !lineCut_)
        return;
    // For a cut line the start is rebuilt from the record, with the record's own time.
    const QString start = lineOpen_ ? QString() : statementPart(record);
    lineOpen_ = false;
    lineCut_ = false;
    write(start + u'\t' +
          QStringList{record.rows < 0 ? QStringLiteral("-") : QString::number(record.rows),
                      QString::number(record.microseconds), Escape(record.error)}
              .join(u'\t') +
          u'\n');
}

void JournalFile::withheld(const StatementRecord& record) {
    endOpenLine();
    write(QStringList{timeField(record.time), QStringLiteral("NAO_SIMULADO"),
                      positionField(record.step, 2), positionField(record.pass, 1),
                      Escape(record.query), Escape(record.statement)}
              .join(u'\t') +
          u'\n');
}

void JournalFile::read(const StatementRecord& record) {
    endOpenLine();
    write(QStringList{timeField(record.time), QStringLiteral("LIDAS"),
                      positionField(record.step, 2), positionField(record.pass, 1),
                      Escape(record.query), Escape(record.statement), QString::number(record.rows)}
              .join(u'\t') +
          u'\n');
}

// A statement whose end never came (it raised past its query) keeps its line without an outcome.
void JournalFile::endOpenLine() {
    if (!lineOpen_)
        return;
    lineOpen_ = false;
    write(QStringLiteral("\n"));
}

void JournalFile::sync() {
    // Nothing is forced to disk after a failed write or when the flush fails.
    if (failed_ || !file_.flush())
        return;
#ifdef Q_OS_WIN
    _commit(file_.handle());
#else
    ::fsync(file_.handle());
#endif
}

void JournalFile::write(const QString& text) {
    if (failed_)
        return;
    const QByteArray bytes = text.toUtf8();
    // A full disk takes part of a write, and only the write of the rest fails with its reason.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file_.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            // failed_ is set before reporting, so the report comes once and every later write is
            // skipped.
            failed_ = true;
            const QString reason = systemReason();
            if (report_)
                report_(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(fileName()), reason));
            return;
        }
        done += written;
    }
}

// The system's own words for the failed write, in its language: Qt's text for some errors (a full
// disk among them) is a fixed English one.
QString JournalFile::systemReason() const {
#ifdef Q_OS_WIN
    return file_.errorString();
#else
    // errno is read first, before any other call can change it.
    const int code = errno;
    return code == 0 ? file_.errorString() : QString::fromLocal8Bit(std::strerror(code));
#endif
}

} // namespace platform::db
