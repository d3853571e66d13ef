#include "platform/db/Busy.h"

namespace platform::db {

namespace {

BusyHook& hook() {
    static BusyHook installed;
    return installed;
}

} // namespace

void SetBusyHook(BusyHook installed) {
    hook() = std::move(installed);
}

BusyScope::BusyScope() {
    if (hook())
        hook()(true);
}

BusyScope::~BusyScope() {
    if (hook())
        hook()(false);
}

} // namespace platform::db
