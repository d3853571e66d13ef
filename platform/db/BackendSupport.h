#pragma once

#include "platform/db/LockWatch.h"
#include "platform/db/Query.h"

#include <QString>

// What the backends share of their locks and inspectors.
namespace platform::db::support {

// Seconds the database's own lock limit adds to the run's, so that the lock watch, which names the
// holder, acts first.
constexpr qint64 LockTimeoutMargin = 10;

inline const QString LockQueryName = QStringLiteral("SessionLock");
inline const QString InspectorQueryName = QStringLiteral("LockInspector");

// The text as an SQL string literal.
QString Literal(const QString& text);
// Sessions are told apart by a label holding the process and machine that opened them.
QString SessionLabel();
// The holder named by the current row of an inspector's query, in the same columns everywhere.
BlockingSession HolderIn(const Query& query);

} // namespace platform::db::support
