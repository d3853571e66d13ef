#include "platform/ui/Application.h"

#include <QApplication>

namespace platform::ui {

void SetTitle(const QString& title) {
    QApplication::setApplicationDisplayName(title);
}

QString Title() {
    return QApplication::applicationDisplayName();
}

void ProcessMessages() {
    QApplication::processEvents();
}

int Run() {
    return Terminated() ? 0 : QApplication::exec();
}

} // namespace platform::ui
