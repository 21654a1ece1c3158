// Dialogs with keyboard shortcuts, and among them those that the user can resize.
#pragma once

#include "gui/core/dialog_window.h"
#include "gui/core/key_handler.h"
#include "gui/core/resizable.h"

namespace tolvane {

// Call AttachKeyHandler() once the window has been created.
class LKeyDialogWindow : public LDialogWindow, public LKeyHandler {
public:
    void AttachKeyHandler() { LKeyHandler::Attach(*this); }

    bool OnKeyDown(LKey key) override { return OnAcceleratorKey(key); }

    // Overrides call HandleAcceleratorKey with their own table.
    virtual bool OnAcceleratorKey(LKey key) { return HandleAcceleratorKey(*this, key); }
};

class LResizableDialog : public LKeyDialogWindow, public LResizable {
public:
    // Creates the window, with the placement kept in that section of the settings, runs it modally and keeps the
    // placement again. Sizes are in characters. True if it ended with OK.
    bool CreateChildWindow(LWindow* parent, std::string_view section, double columns, double lines, double minColumns,
                           double minLines);

    void OnSize(int width, int height) override;
};

} // namespace tolvane
