#pragma once

#include <QString>

namespace platform::ui {

// The application object's services that the start-up uses; the QApplication itself is made by
// main() before anything else.
void SetTitle(const QString& title);
QString Title();
void ProcessMessages();
// Asks the application to end: a message loop that has not started yet will not start.
void Terminate();
bool Terminated();
void ResetTermination();
// Runs the message loop unless termination was asked for; answers the loop's exit code.
int Run();

} // namespace platform::ui
