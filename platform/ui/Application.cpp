#include "platform/ui/Application.h"

#include <QApplication>

namespace platform::ui {

namespace {

bool terminated = false;
// Kept apart from Qt's application display name, which Qt appends to every caption on a real
// display: each window and dialog shows its own caption alone.
QString title;

} // namespace

void SetTitle(const QString& text) {
    title = text;
}

QString Title() {
    return title;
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
