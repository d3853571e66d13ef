#include "platform/ui/Application.h"

#include <QApplication>

namespace platform::ui {

void ProcessMessages() {
    QApplication::processEvents();
}

int Run() {
    return Terminated() ? 0 : QApplication::exec();
}

} // namespace platform::ui
