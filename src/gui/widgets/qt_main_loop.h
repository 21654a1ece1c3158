// Lets the base library's queued calls and timers run on Qt's event loop.
#pragma once

namespace tolvane {

void InstallQtMainLoop();
void RemoveQtMainLoop();

} // namespace tolvane
