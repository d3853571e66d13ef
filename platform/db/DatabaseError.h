#pragma once

#include "platform/Exception.h"

namespace platform::db {

// A statement or connection the database refused; the message is the driver's own text.
class DatabaseError : public Exception {
public:
    using Exception::Exception;
};

} // namespace platform::db
