#include "platform/os/Process.h"

#include <QCoreApplication>

namespace platform::os {

namespace {

bool terminated = false;

} // namespace

void Terminate() {
    terminated = true;
    QCoreApplication::quit();
}

bool Terminated() {
    return terminated;
}

void ResetTermination() {
    terminated = false;
}

} // namespace platform::os
