#pragma once

namespace platform::ui {

// How long the wait cursor stays up after a statement, for the next one to find it there.
constexpr int BusyCursorLingerMs = 50;

// Shows the wait cursor over the application while database statements run. It goes up with the
// first statement and down once none has run for BusyCursorLingerMs and the event loop turns:
// set and taken down around each of a run's many short statements, it cost the window more than
// the statements themselves, and no one sees a cursor change for a few microseconds.
// Call it on the window's thread: only that thread's statements show.
void InstallBusyCursor();

} // namespace platform::ui
