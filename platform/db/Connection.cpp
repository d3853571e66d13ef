/*
 * Keeps one Qt SQL database handle per Connection, registered under a name unique in the process,
 * and opens it lazily. Database, backend and Send each call Open, which checks the Name=Value
 * parameters, picks a Backend by DriverID, opens the driver and then runs the backend's session
 * statements. Close and Abandon both first make every attached Query release its cursor, then
 * clear the backend and transaction flag and bump the boundary count that queries compare. Close
 * ends the session and drops the name, while Abandon parks the handle where it is never destroyed.
 */
#include "platform/db/Connection.h"

#include "platform/db/Backend.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <atomic>
#include <utility>
#include <vector>

namespace platform::db {

namespace {

// Qt keys every registered database by name in one process-wide registry; the atomic counter gives
// each Connection its own name (manutencao-1, manutencao-2, ...) even when connections are built
// on different threads, so none shares or removes another's registration.
QString uniqueQtName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("manutencao-%1").arg(++counter);
}

} // namespace

Connection::Connection(QString objectName)
    : objectName_(std::move(objectName)), qtName_(uniqueQtName()) {}

// The journal may be gone before the connection: nothing is journaled from here on.
Connection::~Connection() {
    journal_ = nullptr;
    Close();
    // Close has already released each query's cursor; the queries still attached are told the
    // connection is ending.
    for (Query* query : queries_)
        query->connectionGone();
}

void Connection::Attach(Query& query) {
    queries_.push_back(&query);
}

void Connection::Detach(Query& query) {
    // std::erase removes every occurrence, so a query attached twice is detached fully by one
    // call.
    std::erase(queries_, &query);
}

QString Connection::Param(const QString& name) const {
    // Entries are scanned in order and the first match wins: with Port=1 and port=2 both present,
    // the result is "1".
    for (const auto& entry : params_)
        if (const auto param = SplitParam(entry);
            param.name.compare(name, Qt::CaseInsensitive) == 0)
            return param.value;
    // A parameter that is absent and one written as Name= both give an empty value, which Open
    // treats as not set.
    return {};
}

// Every entry must be one the connection reads: a misspelt name would be silently ignored, and a
// password under it would go unused.
void Connection::checkParams() const {
    static const QStringList known = {QStringLiteral("DriverID"),  QStringLiteral("Database"),
                                      QStringLiteral("User_Name"), QStringLiteral("Password"),
                                      QStringLiteral("Server"),    QStringLiteral("Port"),
                                      QStringLiteral("Schema")};
    for (qsizetype position = 0; position < params_.size(); ++position) {
        // An entry without '=' splits into an empty name, which is refused below; the reported
        // position counts from 1, so the first entry is position 1.
        const ConnectionParam param = SplitParam(params_[position]);
        // The entry's text may be a password: only its name, if any, is repeated.
        if (param.name.isEmpty())
            throw DatabaseError(QStringLiteral("Parâmetro de conexão sem nome (esperado "
                                               "Nome=Valor) na posição %1")
                                    .arg(position + 1));
        // The match ignores case, so user_name passes as User_Name.
        if (!known.contains(param.name, Qt::CaseInsensitive))
            throw DatabaseError(
                QStringLiteral("Parâmetro de conexão desconhecido: %1 (conhecidos: %2)")
                    .arg(param.name, known.join(QStringLiteral(", "))));
        if (param.unclosedQuote)
            throw DatabaseError(QStringLiteral("Parâmetro de conexão %1: as aspas do valor não se "
                                               "fecham, ou algo segue a aspa que o fecha (uma "
                                               "aspa dentro do valor se escreve duas vezes)")
                                    .arg(param.name));
    }
    // Only the first Port entry is read, through Param: "5432" passes, while "0", "65536" and
    // "54a" are refused.
    if (const QString port = Param(QStringLiteral("Port")); !port.isEmpty()) {
        bool number = false;
        const int value = port.toInt(&number);
        if (!number || value < 1 || value > 65535)
            throw DatabaseError(
                QStringLiteral("Parâmetro de conexão Port inválido: '%1' não é um número de porta")
                    .arg(port));
    }
}

bool Connection::Connected() const {
    return database_.isOpen();
}

void Connection::Open() {
    // Open returns at once while the driver reports the session open, so Database and backend can
    // call it before every statement.
    if (Connected())
        return;
    if (abandoned_)
        throw DatabaseError(QStringLiteral("A conexão com a base de dados foi abandonada para que "
                                           "a base de dados desfaça a sua transação"));
    // A transaction lives in its session: once the driver has lost that session, a new one would
    // neither roll it back nor hold what follows, which would be committed statement by statement.
    if (inTransaction_)
        throw DatabaseError(QStringLiteral("A conexão com a base de dados terminou com uma "
                                           "transação em curso, que uma nova conexão não "
                                           "continuaria"),
                            ErrorKind::ConnectionLost);
    // The parameters are checked at every opening, so entries changed through Params() between
    // Close and Open are checked too.
    checkParams();
    const QString driverId = Param(QStringLiteral("DriverID"));
    const Backend& chosen = Backend::For(driverId);
    const QString driver = chosen.QtDriver();
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw DatabaseError(QStringLiteral("O driver %1 de DriverID=%2 não está disponível nesta "
                                           "máquina (a sua biblioteca cliente não está "
                                           "instalada)")
                                .arg(driver, driverId));

    // A registration still present under qtName_ is taken without being opened (the false
    // argument); otherwise the driver is registered under that name.
    QSqlDatabase db = QSqlDatabase::contains(qtName_) ? QSqlDatabase::database(qtName_, false)
                                                      : QSqlDatabase::addDatabase(driver, qtName_);
    db.setDatabaseName(Param(QStringLiteral("Database")));
    db.setUserName(Param(QStringLiteral("User_Name")));
    db.setPassword(Param(QStringLiteral("Password")));
    // Server and Port are set only when given, leaving the driver's defaults in place otherwise.
    if (const QString server = Param(QStringLiteral("Server")); !server.isEmpty())
        db.setHostName(server);
    if (const QString port = Param(QStringLiteral("Port")); !port.isEmpty())
        db.setPort(port.toInt());
    db.setConnectOptions(chosen.ConnectOptions(*this));
    if (!db.open()) {
        // The error is built first because it reads db.lastError(); db is then emptied so no
        // handle on the name is in use when removeDatabase drops it.
        const DatabaseError error = chosen.Error(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(qtName_);
        throw error;
    }
    // Held once, here: a failed setting closes the connection, which nothing else may hold then.
    database_ = std::exchange(db, QSqlDatabase());
    // backend_ is set only after a successful open, so Translate and Close see a backend only
    // while a session exists.
    backend_ = &chosen;
    applySessionSettings();
}

QStringList Connection::SessionStatements() const {
    // The backend is looked up from DriverID rather than taken from backend_, so this also answers
    // while the connection is closed.
    return Backend::For(Param(QStringLiteral("DriverID"))).SessionStatements(*this);
}

void Connection::applySessionSettings() {
    try {
        // Send goes through Database(), which finds the connection already open and does not
        // reenter Open.
        backend_->Prepare(database_);
        for (const QString& setting : SessionStatements())
            Send(setting);
        backend_->Verify(database_, *this);
    } catch (const DatabaseError&) {
        // A failed setting closes the connection, so the next Open starts over rather than reusing
        // a half-prepared session.
        Close();
        throw;
    }
}

QString Connection::Translate(const QString& statement) const {
    // While closed, the statement is passed through unchanged.
    return backend_ ? backend_->Translate(database_, statement) : statement;
}

namespace {
// Kept, never closed, until the process ends: the last handle on the driver going would close
// the session the normal way. The connections stay registered with Qt for the same reason.
std::vector<QSqlDatabase>& Abandoned() {
    // Allocated and never deleted, so neither the vector's destructor nor those of the handles it
    // holds ever runs at exit.
    static auto* const abandoned = new std::vector<QSqlDatabase>;
    return *abandoned;
}
} // namespace

bool Connection::AnyAbandoned() {
    return !Abandoned().empty();
}

void Connection::Abandon() {
    // A second call, or a call on a connection never opened (invalid handle), does nothing.
    if (abandoned_ || !database_.isValid())
        return;
    for (Query* query : queries_)
        query->releaseCursor();
    // The handle moves into the list, leaving database_ invalid; the Qt registration stays, and
    // later Close and Open calls stop early on abandoned_.
    Abandoned().push_back(std::exchange(database_, QSqlDatabase()));
    abandoned_ = true;
    backend_ = nullptr;
    inTransaction_ = false;
    ++boundaries_;
}

void Connection::Interrupt(const QString& reason) {
    {
        // The reason is stored under the mutex before the atomic flag is set, so a thread that
        // sees Interrupted() true and then reads InterruptReason gets this reason.
        const std::lock_guard lock(interruptMutex_);
        interruptReason_ = reason;
    }
    interrupted_ = true;
    // watch_ is read once into a local, so the test and the call use the same pointer.
    if (StatementWatch* watch = watch_)
        watch->Interrupt();
}

QString Connection::InterruptReason() const {
    const std::lock_guard lock(interruptMutex_);
    return interruptReason_;
}

void Connection::Close() {
    // Also covers a failed open, which has already removed the name.
    if (abandoned_ || !QSqlDatabase::contains(qtName_))
        return;
    // A cursor left on a closed connection would hold on to its driver.
    for (Query* query : queries_)
        query->releaseCursor();
    database_.close();
    // database_ is emptied before removeDatabase, so this object holds no handle on the name when
    // it goes.
    database_ = QSqlDatabase();
    backend_ = nullptr;
    inTransaction_ = false;
    // Closing counts as a boundary, so after a reopen queries take fresh results on the new
    // session.
    ++boundaries_;
    QSqlDatabase::removeDatabase(qtName_);
}

void Connection::Begin() {
    QSqlDatabase db = Database();
    if (!db.transaction())
        throw backend_->Error(db.lastError());
    inTransaction_ = true;
    ++boundaries_;
}

void Connection::Rollback() {
    QSqlDatabase db = Database();
    // The flag is cleared and the boundary counted before the rollback is tried, so the connection
    // is out of the transaction even when the rollback raises.
    inTransaction_ = false;
    ++boundaries_;
    if (!db.rollback())
        throw backend_->Error(db.lastError());
}

void Connection::resultCommitted(bool resultInTransaction) {
    // Acts only with Oracle's rule on, an open transaction and a result created before it; for
    // example, a query whose result predates Begin runs inside it, and its work is committed and a
    // new transaction begun.
    if (!oracleResults_ || resultInTransaction || !inTransaction_)
        return;
    // Not journaled: Oracle's driver sends no statement for it either.
    QSqlQuery commit(database_);
    // When COMMIT fails, BEGIN is not tried; either failure raises from the same QSqlQuery, and
    // inTransaction_ stays true.
    if (!commit.exec(QStringLiteral("COMMIT")) || !commit.exec(QStringLiteral("BEGIN")))
        throw backend_->Error(commit.lastError());
}

void Connection::Send(const QString& statement) {
    // The connection is opened before anything is journaled, so a failed opening leaves no journal
    // entry.
    QSqlDatabase db = Database();
    if (journal_)
        journal_->Sent(objectName_, statement);
    QElapsedTimer clock;
    clock.start();
    QSqlQuery query(db);
    const bool ok = query.exec(statement);
    // On success the error is built with an empty message, which is what the journal receives.
    const DatabaseError error = ok ? DatabaseError({}) : backend_->Error(query.lastError());
    if (journal_)
        journal_->Finished(-1, clock.nsecsElapsed() / 1000, error.message());
    if (!ok)
        throw error;
}

const Backend& Connection::backend() {
    Open();
    return *backend_;
}

QSqlDatabase Connection::Database() {
    Open();
    return database_;
}

namespace {

// A value in double quotes may hold ';' and blanks; a double quote inside it is written twice.
// Answers false when the quotes do not close, or something follows the closing one.
bool unquote(const QString& quoted, QString& value) {
    // Index 0 is the opening quote, which the caller has checked. "a""b" gives a"b and true; "a"x
    // gives false because the closing quote is not the last character.
    value.clear();
    for (qsizetype at = 1; at < quoted.size(); ++at) {
        if (quoted[at] != u'"') {
            value += quoted[at];
        } else if (at + 1 < quoted.size() && quoted[at + 1] == u'"') {
            value += u'"';
            ++at;
        } else {
            return at + 1 == quoted.size();
        }
    }
    // The text ended without a closing quote.
    return false;
}

// A value that would not be read back as it stands goes in double quotes.
QString quoteIfNeeded(const QString& value) {
    // Quotes a value holding ';', starting with '"', or with blanks at either end that SplitParam
    // would trim: " x" becomes "\" x\"" and a"b stays a"b.
    if (!value.contains(u';') && !value.startsWith(u'"') && value.trimmed() == value)
        return value;
    return u'"' + QString(value).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

ConnectionParam SplitParam(const QString& entry) {
    // The first '=' splits the entry, so Password=a=b gives the value a=b.
    const qsizetype equals = entry.indexOf(u'=');
    if (equals < 0)
        return {{}, entry.trimmed()};
    ConnectionParam param{entry.left(equals).trimmed(), entry.mid(equals + 1).trimmed()};
    // Only a value that starts with a quote is unquoted; a quote further in is kept as written.
    if (param.value.startsWith(u'"')) {
        QString value;
        // When the quotes do not close, the partly read value still replaces the raw one.
        param.unclosedQuote = !unquote(param.value, value);
        param.value = value;
    }
    return param;
}

QStringList ParamsWithoutPassword(const QStringList& params) {
    QStringList shown;
    for (const auto& entry : params)
        if (const auto param = SplitParam(entry);
            !param.name.isEmpty() &&
            param.name.compare(QLatin1String("Password"), Qt::CaseInsensitive) != 0)
            shown.append(param.name + u'=' + quoteIfNeeded(param.value));
    return shown;
}

QStringList ParseParams(const QString& text) {
    // A ';' ends an entry only outside quotes, and quotes count only when they open a value (after
    // '=' and any blanks): Password="a;b";Port=1 gives two entries, quotes kept.
    enum class At { Name, BeforeValue, Value, Quoted, AfterQuote };
    QStringList entries;
    QString entry;
    At at = At::Name;
    for (const QChar c : text) {
        if (at == At::Quoted) {
            if (c == u'"')
                at = At::AfterQuote;
        } else if (at == At::AfterQuote && c == u'"') {
            // A second quote straight after a closing one is a quote inside the value, so reading
            // goes back into the quotes.
            at = At::Quoted; // a quote written twice
        } else if (c == u';') {
            if (const QString trimmed = entry.trimmed(); !trimmed.isEmpty())
                entries.append(trimmed);
            entry.clear();
            at = At::Name;
            continue;
        } else if (at == At::Name && c == u'=') {
            at = At::BeforeValue;
        } else if (at == At::BeforeValue && !c.isSpace()) {
            at = c == u'"' ? At::Quoted : At::Value;
        }
        entry += c;
    }
    // The last entry needs no trailing ';'; blank entries, such as those between ";;", are
    // dropped.
    if (const QString trimmed = entry.trimmed(); !trimmed.isEmpty())
        entries.append(trimmed);
    return entries;
}

} // namespace platform::db
