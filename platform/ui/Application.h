#pragma once

#include "platform/os/Process.h"

#include <QString>

namespace platform::ui {

// The application object's services that the start-up uses; the QApplication itself is made by
// main() before anything else.
void SetTitle(const QString& title);
QString Title();
void ProcessMessages();
// Ending the application needs no widgets: it lives with the other process services.
using platform::os::ResetTermination;
using platform::os::Terminate;
using platform::os::Terminated;
// Runs the message loop unless termination was asked for; answers the loop's exit code.
int Run();

} // namespace platform::ui
