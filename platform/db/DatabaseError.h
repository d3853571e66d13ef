#pragma once

#include "platform/Exception.h"

#include <QSqlError>

namespace platform::db {

// A statement or connection the database refused; the message is the driver's own text.
class DatabaseError : public Exception {
public:
    using Exception::Exception;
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

// A statement refused because the logged-in user lacks a right, as Oracle says it: ORA-01031
// (insufficient privileges), or PLS-00201 (a package the user may not execute is, to that user, an
// undeclared identifier), which ORA-06550 wraps when it comes from an anonymous block.
bool MissingPrivilege(const QString& driverMessage);

} // namespace platform::db
