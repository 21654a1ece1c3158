// The program's settings.
#pragma once

namespace tolvane {

class LWindow;

// True when the user confirmed and the settings were stored, the recorder's load and eject setting among them.
bool RunOptionsDialog(LWindow* parent);

} // namespace tolvane
