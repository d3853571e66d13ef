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

} // namespace platform::ui
