#pragma once

#include "platform/dialogs/Dialogs.h"
#include "platform/os/Process.h"

#include <QString>

namespace platform::ui {

// The application object's services that the start-up uses; the QApplication itself is made by
// main() before anything else. The title needs no widgets: it lives with the dialogs it captions.
using platform::dialogs::SetTitle;
using platform::dialogs::Title;
void ProcessMessages();
// Ending the application needs no widgets: it lives with the other process services.
using platform::os::ResetTermination;
using platform::os::Terminate;
using platform::os::Terminated;
// Runs the message loop unless termination was asked for; answers the loop's exit code.
int Run();

// Whether a window system can be reached, judged before the application object is made: Qt ends
// the process when it cannot open one. Always on Windows. Elsewhere it is the platform that
// QT_QPA_PLATFORM names (xcb and wayland need their display, the rest none), or, without one, an X
// or Wayland display.
bool WindowSystemAvailable();
// The same judgement on given values of QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY.
bool WindowSystemAvailable(const QString& platform, const QString& display,
                           const QString& waylandDisplay);

} // namespace platform::ui
