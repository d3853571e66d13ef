#include "platform/ui/BusyCursor.h"

#include "platform/db/Busy.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform::ui {

void InstallBusyCursor() {
    platform::db::SetBusyHook([](bool busy) {
        if (busy)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    });
}

} // namespace platform::ui
