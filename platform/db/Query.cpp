#include "platform/db/Query.h"

#include "platform/db/Backend.h"
#include "platform/db/Busy.h"
#include "platform/db/DryRun.h"

#include <QSqlRecord>
#include <charconv>

namespace platform::db {

namespace {

[[noreturn]] void notConvertible(const QString& text, const char* what) {
    throw ConvertError(QStringLiteral("'%1' não é um valor %2 válido").arg(text, what));
}

// A number as the database writes it ("-12.500", ".5"), read without QString::toDouble's general
// parse, which cost more than fetching the row it came in; anything else goes through it.
double toNumber(const QString& text, bool* ok) {
    char digits[64];
    const qsizetype size = text.size();
    bool plain = size > 0 && size < qsizetype(sizeof digits);
    bool seenDigit = false, seenPoint = false;
    for (qsizetype i = 0; plain && i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9')
            seenDigit = true;
        else if (c == u'.' && !seenPoint && i + 1 < size)
            seenPoint = true;
        else if (!(c == u'-' && i == 0))
            plain = false;
        digits[i] = static_cast<char>(c);
    }
    double number = 0;
    if (plain && seenDigit) {
        const auto [end, error] = std::from_chars(digits, digits + size, number);
        if (error == std::errc() && end == digits + size) {
            *ok = true;
            return number;
        }
    }
    return text.toDouble(ok);
}

// Oracle names the columns in capitals and PostgreSQL in small letters: a name is the column in
// any case. Names are nearly always ASCII, compared here without Qt's general case folding, which
// cost more than the lookup itself; any other is compared as Qt compares it.
bool sameName(QStringView column, QStringView name) {
    if (column.size() != name.size())
        return false;
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t a = column[i].unicode(), b = name[i].unicode();
        if (a >= 0x80 || b >= 0x80)
            return column.compare(name, Qt::CaseInsensitive) == 0;
        if (lower(a) != lower(b))
            return false;
    }
    return true;
}

} // namespace

QString Field::AsString() const {
    return value_.isNull() ? QString() : value_.toString();
}

int Field::AsInteger() const {
    if (value_.isNull())
        return 0;
    const QString text = value_.toString().trimmed();
    bool ok = false;
    // A numeric column may answer with decimals: the whole part is taken, as a truncation.
    const double number = toNumber(text, &ok);
    // Written so that NaN, which a PostgreSQL numeric may hold, falls outside as well.
    if (!ok || !(number > -2147483649.0 && number < 2147483648.0))
        notConvertible(text, "inteiro");
    return static_cast<int>(number);
}

double Field::AsFloat() const {
    if (value_.isNull())
        return 0.0;
    bool ok = false;
    const double number = toNumber(value_.toString().trimmed(), &ok);
    if (!ok)
        notConvertible(value_.toString(), "de ponto flutuante");
    return number;
}

QDateTime Field::AsDateTime() const {
    if (value_.isNull())
        return {};
    if (value_.canConvert<QDateTime>() && value_.toDateTime().isValid())
        return value_.toDateTime();
    notConvertible(value_.toString(), "de data e hora");
}

void Query::StatementText::Clear() {
    owner_.Close();
    lines_.clear();
}

void Query::StatementText::Add(const QString& line) {
    owner_.Close();
    lines_.append(line);
}

Query::Query(Connection& connection, QString objectName, FetchMode mode)
    : connection_(connection), objectName_(std::move(objectName)), mode_(mode), sql_(*this) {
    connection_.Attach(*this);
}

// The journal may be gone before the data module: a select still open now goes uncounted.
Query::~Query() {
    close(false);
    if (attached_)
        connection_.Detach(*this);
}

QSqlQuery& Query::cursor() {
    if (cursor_ && cursorBoundaries_ != connection_.transactionBoundaries())
        cursor_.reset();
    if (!cursor_) {
        cursor_ = std::make_unique<QSqlQuery>(connection_.Database());
        cursorBoundaries_ = connection_.transactionBoundaries();
        cursorInTransaction_ = connection_.InTransaction();
        // A forward-only cursor streams its rows and PostgreSQL drops the rest of them when
        // another statement runs on the connection; rows read on demand, between other
        // statements, must wait complete on the client.
        cursor_->setForwardOnly(mode_ == FetchMode::All);
        cursor_->setNumericalPrecisionPolicy(QSql::HighPrecision);
    }
    return *cursor_;
}

void Query::releaseCursor() {
    Close();
    cursor_.reset();
}

void Query::connectionGone() {
    releaseCursor();
    attached_ = false;
}

QSqlQuery& Query::run() {
    Close();
    if (connection_.Interrupted())
        throw DatabaseError(connection_.InterruptReason(), ErrorKind::Interrupted);
    const QString statement = sql_.Text();
    JournalSink* journal = connection_.Journal();
    try {
        // Opened first, so that the settings the connection sends are journaled ahead of this.
        connection_.Open();
    } catch (const Exception& error) {
        if (journal)
            journal->Sent(objectName_, statement);
        clock_.start();
        finished(-1, error.message());
        throw;
    }
    if (journal)
        journal->Sent(objectName_, statement);
    clock_.start();
    try {
        QSqlQuery& cursor = this->cursor();
        const BusyScope busy;
        WatchScope watch(connection_.Watch(), connection_);
        holding_ = true;
        if (!cursor.exec(connection_.Translate(statement))) {
            const DatabaseError error = connection_.backend_->Error(cursor.lastError());
            if (connection_.Interrupted())
                throw DatabaseError(connection_.InterruptReason() + QStringLiteral("\r\n") +
                                        watch.Failed(error.message()),
                                    ErrorKind::Interrupted);
            throw DatabaseError(watch.Failed(error.message()), error.kind());
        }
    } catch (const Exception& error) {
        Close();
        finished(-1, error.message());
        throw;
    }
    return *cursor_;
}

void Query::finished(qint64 rows, const QString& error) {
    if (JournalSink* journal = connection_.Journal())
        journal->Finished(rows, clock_.nsecsElapsed() / 1000, error);
}

DatabaseError Query::returnsNoRows() const {
    return DatabaseError(QStringLiteral("A instrução de %1 não devolve linhas").arg(objectName_));
}

void Query::Open() {
    DryRun* const dryRun = connection_.dryRun();
    if (dryRun && dryRun->withhold(*this))
        throw returnsNoRows();
    QSqlQuery& cursor = dryRun ? dryRun->run(*this) : run();
    if (!cursor.isSelect()) {
        Close();
        const DatabaseError error = returnsNoRows();
        finished(-1, error.message());
        throw error;
    }
    const QSqlRecord record = cursor.record();
    columns_.reserve(record.count());
    for (int column = 0; column < record.count(); ++column)
        columns_.append(record.fieldName(column));
    active_ = true;
    try {
        // Rows that stream would be lost to a statement sent before they are all read.
        if (mode_ == FetchMode::All) {
            while (!exhausted_)
                fetchRow();
            connection_.resultCommitted(cursorInTransaction_);
            stored_.Read(row_);
            finished(fetched_);
        } else {
            // Oracle's driver tells no size before the rows are read, and the caller may stop
            // at any row: the rows read are journaled when the select is closed, on every
            // database alike.
            connection_.resultCommitted(cursorInTransaction_);
            fetchRow();
            finished(-1);
        }
    } catch (const DatabaseError& error) {
        finished(-1, error.message());
        throw;
    }
}

void Query::Open(const QString& statement) {
    sql_.Clear();
    sql_.Add(statement);
    Open();
}

void Query::ExecSQL() {
    if (DryRun* const dryRun = connection_.dryRun())
        dryRun->execSQL(*this);
    else
        execute();
}

qint64 Query::execute() {
    const qint64 rows = run().numRowsAffected();
    connection_.resultCommitted(cursorInTransaction_);
    finished(rows);
    Close();
    return rows;
}

void Query::Close() {
    close(true);
}

// The cursor stays for the next statement; the result it holds goes with that statement.
void Query::close(bool journaled) {
    if (!holding_) // an active select is held too
        return;
    if (active_) {
        cursor_->finish();
        if (JournalSink* journal = connection_.Journal();
            journal && journaled && mode_ == FetchMode::OnDemand)
            journal->Read(objectName_, sql_.Text(), fetched_);
    }
    holding_ = false;
    columns_.clear();
    row_.clear();
    stored_.Clear();
    current_ = 0;
    fetched_ = 0;
    active_ = false;
    exhausted_ = false;
}

// Reads the next row of the cursor: the current row of a query fetching on demand, one more
// stored row of a query fetching all.
void Query::fetchRow() {
    if (exhausted_)
        return;
    if (!cursor_->next()) {
        // Oracle raises some errors only as rows are fetched (a division by zero in the tenth
        // row), and so does PostgreSQL when it streams: a false next() is then no end of rows.
        if (const QSqlError error = cursor_->lastError(); error.isValid()) {
            Close();
            throw connection_.backend_->Error(error);
        }
        exhausted_ = true;
        cursor_->finish();
        return;
    }
    row_.resize(columns_.size());
    for (int column = 0; column < columns_.size(); ++column)
        row_[column] = cursor_->value(column);
    if (mode_ == FetchMode::All)
        stored_.Append(row_);
    ++fetched_;
}

bool Query::IsEmpty() const {
    return fetched_ == 0;
}

bool Query::Eof() const {
    return !active_ || current_ >= fetched_;
}

void Query::Next() {
    if (Eof())
        return;
    if (mode_ == FetchMode::All) {
        if (++current_ < fetched_)
            stored_.Read(row_);
        return;
    }
    try {
        fetchRow();
    } catch (const DatabaseError& error) {
        // The statement's own line has ended long ago: the failed fetch gets a line of its own.
        if (JournalSink* journal = connection_.Journal()) {
            journal->Sent(objectName_, sql_.Text());
            journal->Finished(-1, 0, error.message());
        }
        throw;
    }
    current_ = exhausted_ ? fetched_ : fetched_ - 1;
}

int Query::columnOf(const QString& name) const {
    for (qsizetype column = 0; column < columns_.size(); ++column)
        if (sameName(columns_[column], name))
            return int(column);
    return -1;
}

Field Query::FieldByName(const QString& name) const {
    const int column = active_ ? columnOf(name) : -1;
    if (column < 0)
        throw Exception(QStringLiteral("%1: campo '%2' não encontrado").arg(objectName_, name));
    if (Eof())
        return {name, QVariant()};
    return {name, row_[column]};
}

} // namespace platform::db
