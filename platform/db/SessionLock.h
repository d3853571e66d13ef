#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <memory>

namespace platform::db {

// Who holds a lock, as far as the database can tell; a part it cannot tell stays empty.
struct LockHolder {
    QString machine;
    QString process; // the program's process on its machine
    QString session; // the database's session, as a DBA would end it
};

enum class LockOutcome {
    Taken,         // this session holds it now
    HeldElsewhere, // another session holds it
};

// A lock, by name within the connection's schema, that one session of the database holds at a
// time, whatever machine the session comes from. It stays with the session, and the database
// releases it when the session ends, however its process ended.
class SessionLock {
public:
    virtual ~SessionLock() = default;

    // Takes the lock for this session, unless another session holds it. Raises DatabaseError when
    // the database will not take it for another reason (a missing privilege, a lost connection).
    virtual LockOutcome TryAcquire() = 0;
    // The session holding the lock; empty when it cannot be found out.
    virtual LockHolder Holder() = 0;
};

// The connection's lock, as its backend takes it: an advisory lock on PostgreSQL, a DBMS_LOCK user
// lock on Oracle (the schema owner needs EXECUTE on DBMS_LOCK; the holder is found only with
// access to V$LOCK, V$SESSION and DBMS_LOCK_ALLOCATED). Taking it also names the session after
// this program and process, for whoever looks at the database's sessions.
std::unique_ptr<SessionLock> MakeSessionLock(Connection& connection, const QString& name);

} // namespace platform::db
