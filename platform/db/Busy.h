#pragma once

#include <functional>

namespace platform::db {

// The platform shows a wait cursor while a statement runs. This library links no widgets, so the
// window layer installs what shows it: called with true before every statement, false after it.
using BusyHook = std::function<void(bool busy)>;
void SetBusyHook(BusyHook hook);

// Busy for its lifetime, a failing statement included.
class BusyScope {
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

} // namespace platform::db
