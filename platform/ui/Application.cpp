#include "platform/ui/Application.h"

#include <QApplication>

namespace platform::ui {

namespace {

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

int Run() {
    return Terminated() ? 0 : QApplication::exec();
}

} // namespace platform::ui
