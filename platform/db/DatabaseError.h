#pragma once

#include "platform/Exception.h"

#include <QSqlError>

namespace platform::db {

// A statement or connection the database refused; the message is the driver's own text.
class DatabaseError : public Exception {
public:
    using Exception::Exception;
};

// The driver's own text of an error, or Qt's when the driver gave none.
inline QString DriverMessage(const QSqlError& error) {
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

} // namespace platform::db
