#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

namespace platform::os {

// Asks the application to end: a message loop that has not started yet will not start, and a
// running one ends once nothing keeps the program's windows open. Needs no widgets, so the
// shared functions may ask for it too.
void Terminate();
bool Terminated();
void ResetTermination();

// Ends process pid and the processes it started, forcibly. It does not wait for them to end and
// reports no failure (no such process, no right to end it).
using ProcessTreeEnder = std::function<void(qint64 pid)>;

// The parameters of the hidden cmd.exe that ends a process tree on Windows.
QString TaskkillParameters(qint64 pid);

// The system's way. On Windows: cmd.exe, hidden, running taskkill. Elsewhere the process is ended
// with SIGKILL, descendants included, but only when its executable's file name is exactly
// `executable`: a number read from a table may name any process of this machine.
ProcessTreeEnder SystemProcessTreeEnder(const QString& executable);

// Whether process pid of this machine is still running; true when that cannot be told (no right
// to look at it).
bool ProcessIsRunning(qint64 pid);

} // namespace platform::os
