#include "platform/ui/Application.h"

#include <QApplication>

namespace platform::ui {

namespace {

bool terminated = false;

} // namespace

void SetTitle(const QString& title) {
    QApplication::setApplicationDisplayName(title);
}

QString Title() {
    return QApplication::applicationDisplayName();
}

void ProcessMessages() {
    QApplication::processEvents();
}

void Terminate() {
    terminated = true;
    QApplication::quit();
}

bool Terminated() {
    return terminated;
}

void ResetTermination() {
    terminated = false;
}

int Run() {
    return terminated ? 0 : QApplication::exec();
}

} // namespace platform::ui
