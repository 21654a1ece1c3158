// Asks to what level audio tracks are normalised.
#pragma once

namespace tolvane {

class LWindow;

// True when the user confirmed; the level is then in kNormalizeLevelSetting.
bool RunNormalizeLevelDialog(LWindow* parent);

} // namespace tolvane
