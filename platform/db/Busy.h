#pragma once

#include <functional>

namespace platform::db {

// The platform shows a wait cursor while a statement runs. This library links no widgets, so the
// window layer installs what shows it: called with true before every statement, false after it.
// Only the installing thread's statements call it (the lock watch runs its own on a thread of its
// own, and a window belongs to its thread): install, replace and remove it on that one thread.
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
