/*
 * Tells a missing-privilege refusal by finding either of two Oracle error codes, as whole words,
 * in the driver's message.
 */
#include "platform/db/DatabaseError.h"

#include <QRegularExpression>

namespace platform::db {

bool MissingPrivilege(const QString& driverMessage) {
    static const QRegularExpression refused(QStringLiteral("\\b(ORA-01031|PLS-00201)\\b"));
    return refused.match(driverMessage).hasMatch();
}

} // namespace platform::db
