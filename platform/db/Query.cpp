#include "platform/db/Query.h"

#include "platform/db/Busy.h"
#include "platform/db/DatabaseError.h"

namespace platform::db {

namespace {

[[noreturn]] void notConvertible(const QString& text, const char* what) {
    throw ConvertError(QStringLiteral("'%1' is not a valid %2 value").arg(text, what));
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
    const int whole = text.toInt(&ok);
    if (ok)
        return whole;
    // A numeric column may answer with decimals: the whole part is taken, as a truncation.
    const double number = text.toDouble(&ok);
    // Written so that NaN, which a PostgreSQL numeric may hold, falls outside as well.
    if (!ok || !(number > -2147483649.0 && number < 2147483648.0))
        notConvertible(text, "integer");
    return static_cast<int>(number);
}

double Field::AsFloat() const {
    if (value_.isNull())
        return 0.0;
    bool ok = false;
    const double number = value_.toString().trimmed().toDouble(&ok);
    if (!ok)
        notConvertible(value_.toString(), "floating point");
    return number;
}

QDateTime Field::AsDateTime() const {
    if (value_.isNull())
        return {};
    if (value_.canConvert<QDateTime>() && value_.toDateTime().isValid())
        return value_.toDateTime();
    notConvertible(value_.toString(), "date and time");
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
    : connection_(connection), objectName_(std::move(objectName)), mode_(mode), sql_(*this) {}

Query::~Query() {
    Close();
}

QSqlQuery& Query::run() {
    Close();
    const QString statement = sql_.Text();
    if (JournalSink* journal = connection_.Journal())
        journal->Sent(objectName_, statement);
    clock_.start();
    try {
        auto cursor = std::make_unique<QSqlQuery>(connection_.Database());
        // A forward-only cursor streams its rows and PostgreSQL drops the rest of them when
        // another statement runs on the connection; rows read on demand, between other
        // statements, must wait complete on the client.
        cursor->setForwardOnly(mode_ == FetchMode::All);
        cursor->setNumericalPrecisionPolicy(QSql::HighPrecision);
        const BusyScope busy;
        WatchScope watch(connection_.Watch(), connection_);
        if (!cursor->exec(connection_.Translate(statement)))
            throw DatabaseError(watch.Failed(DriverMessage(cursor->lastError())));
        cursor_ = std::move(cursor);
    } catch (const Exception& error) {
        finished(-1, error.message());
        throw;
    }
    return *cursor_;
}

void Query::finished(qint64 rows, const QString& error) {
    if (JournalSink* journal = connection_.Journal())
        journal->Finished(rows, clock_.elapsed(), error);
}

void Query::Open() {
    QSqlQuery& cursor = run();
    if (!cursor.isSelect()) {
        Close();
        const DatabaseError error(
            QStringLiteral("The statement of %1 returns no rows").arg(objectName_));
        finished(-1, error.message());
        throw error;
    }
    // Known before the first fetch only where the driver tells it; counted when all are fetched.
    const int size = cursor.size();
    columns_ = cursor.record();
    active_ = true;
    if (mode_ == FetchMode::All) {
        while (!exhausted_)
            fetchRow();
        finished(fetched_);
    } else {
        fetchRow();
        finished(size);
    }
}

void Query::ExecSQL() {
    finished(run().numRowsAffected());
    Close();
}

void Query::Close() {
    cursor_.reset();
    columns_ = QSqlRecord();
    rows_.clear();
    current_ = 0;
    fetched_ = 0;
    active_ = false;
    exhausted_ = false;
}

// Appends the next row of the cursor; a query fetching on demand keeps only the current one.
void Query::fetchRow() {
    if (exhausted_)
        return;
    if (!cursor_->next()) {
        exhausted_ = true;
        cursor_->finish();
        return;
    }
    if (mode_ == FetchMode::OnDemand)
        rows_.clear();
    QVector<QVariant> values(columns_.count());
    for (int column = 0; column < columns_.count(); ++column)
        values[column] = cursor_->value(column);
    rows_.append(std::move(values));
    ++fetched_;
}

bool Query::IsEmpty() const {
    return fetched_ == 0;
}

bool Query::Eof() const {
    return !active_ || current_ >= rows_.size();
}

void Query::Next() {
    if (Eof())
        return;
    if (mode_ == FetchMode::All) {
        ++current_;
        return;
    }
    fetchRow();
    if (exhausted_)
        current_ = rows_.size();
}

Field Query::FieldByName(const QString& name) const {
    const int column = active_ ? columns_.indexOf(name) : -1;
    if (column < 0)
        throw Exception(QStringLiteral("%1: Field '%2' not found").arg(objectName_, name));
    if (Eof())
        return {name, QVariant()};
    return {name, rows_[current_][column]};
}

} // namespace platform::db
