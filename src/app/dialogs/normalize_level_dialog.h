// Asks to what level audio tracks are normalised. It answers kCommandNormalizeDialog, whose button the main window
// keeps hidden on every kind of disc because its list of levels does the same; kept with that command.
#pragma once

namespace tolvane {

class LWindow;

// True when the user confirmed; the level is then in kNormalizeLevelSetting.
bool RunNormalizeLevelDialog(LWindow* parent);

} // namespace tolvane
