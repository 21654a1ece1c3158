// Asks whether the chapter points that lie too close together may be deleted.
#pragma once

#include "gui/core/dialog_window.h"

namespace tolvane {

class ChapterSpacingDialog : public LDialogWindow {
public:
    static bool Run(LWindow* parent);

private:
    void OnInit() override;
    void OnHelp() override;
};

} // namespace tolvane
