#pragma once

namespace platform::ui {

// Shows the wait cursor over the application while a database statement runs.
void InstallBusyCursor();

} // namespace platform::ui
