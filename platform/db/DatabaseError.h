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

// A statement refused because the logged-in user lacks a right, as Oracle says it: ORA-01031
// (insufficient privileges), or PLS-00201 (a package the user may not execute is, to that user, an
// undeclared identifier), which ORA-06550 wraps when it comes from an anonymous block.
bool MissingPrivilege(const QString& driverMessage);

} // namespace platform::db
