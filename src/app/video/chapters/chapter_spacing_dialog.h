// Asks whether the chapter points that lie too close together may be deleted.
#pragma once

#include "app/dialogs/standard_dialog.h"

namespace tolvane {

class ChapterSpacingDialog : public StandardDialog {
public:
    ChapterSpacingDialog() : StandardDialog({"Confirm to Delete", 480, 168, "chaptererror", "Delete", true}) {}

private:
    void CreateControls() override;
};

} // namespace tolvane
