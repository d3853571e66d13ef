#pragma once

#include "platform/Exception.h"

#include <QSqlError>

namespace platform::db {

// What a refusal means to the program, whatever words the database used for it.
enum class ErrorKind {
    Other,
    NoPrivilege,       // the logged-in user lacks a right
    NoSuchObject,      // a table, view or routine the user cannot see
    LockWaitCancelled, // the statement was cancelled while it ran (the lock watch's cancel)
    ConnectionLost,    // the session is gone
    Interrupted,       // the run was asked to stop (Connection::Interrupt)
};

// A statement or connection the database refused; the message is the driver's own text.
class DatabaseError : public Exception {
public:
    explicit DatabaseError(QString message, ErrorKind kind = ErrorKind::Other)
        : Exception(std::move(message)), kind_(kind) {}

    ErrorKind kind() const { return kind_; }

private:
    ErrorKind kind_;
};

// The driver's own text of an error, or Qt's when the driver gave none. PostgreSQL's driver ends
// its text with the error's code in parentheses, empty when there is none: that goes. Qt refuses
// an empty statement itself, without a word: the failure still says something.
inline QString DriverMessage(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    if (text.endsWith(QLatin1String("()")))
        text = text.chopped(2).trimmed();
    if (!text.isEmpty())
        return text;
    const QString driver = error.text().trimmed();
    return driver.isEmpty() ? QStringLiteral("o driver recusou o comando sem dizer por quê")
                            : driver;
}

} // namespace platform::db
