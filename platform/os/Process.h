#pragma once

namespace platform::os {

// Asks the application to end: a message loop that has not started yet will not start, and a
// running one ends once nothing keeps the program's windows open. Needs no widgets, so the
// shared functions may ask for it too.
void Terminate();
bool Terminated();
void ResetTermination();

} // namespace platform::os
