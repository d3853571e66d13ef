#include "platform/db/Busy.h"

#include <atomic>
#include <thread>

namespace platform::db {

namespace {

BusyHook& hook() {
    static BusyHook installed;
    return installed;
}

// Atomic: other threads read it to learn that the hook is not theirs, and never touch the hook.
std::atomic<std::thread::id>& installer() {
    static std::atomic<std::thread::id> id;
    return id;
}

bool hookIsOurs() {
    return installer().load() == std::this_thread::get_id() && hook();
}

} // namespace

void SetBusyHook(BusyHook installed) {
    installer() = installed ? std::this_thread::get_id() : std::thread::id();
    hook() = std::move(installed);
}

BusyScope::BusyScope() {
    if (hookIsOurs())
        hook()(true);
}

BusyScope::~BusyScope() {
    if (hookIsOurs())
        hook()(false);
}

} // namespace platform::db
