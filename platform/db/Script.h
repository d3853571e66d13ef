#pragma once

#include <QString>
#include <QStringList>

namespace platform::db {

// The statements of an SQL script: split at semicolons that end a line, "--" comment lines
// dropped.
QStringList SplitScript(const QString& script);

} // namespace platform::db
