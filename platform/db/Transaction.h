#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"

namespace platform::db {

// One transaction over a connection's statements while the guard lives: rolled back when it goes,
// unless Rollback has ended it first.
class Transaction {
public:
    explicit Transaction(Connection& connection) : connection_(connection) { connection_.Begin(); }
    // A rollback that fails here cannot be told (Rollback is what tells it); the session is then
    // abandoned, never ended the normal way, which on Oracle would commit.
    ~Transaction() {
        if (open_)
            try {
                connection_.Rollback();
            } catch (const DatabaseError&) {
                connection_.Abandon();
            }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Undoes the transaction; raises DatabaseError when the database would not.
    void Rollback() {
        open_ = false;
        connection_.Rollback();
    }

private:
    Connection& connection_;
    bool open_ = true;
};

} // namespace platform::db
