/*
 * Gives a window its default answers to the toolkit's commands, and destroys it along with its
 * object. OnCommand picks the action, asks a WindowRef whether the window survived a handler
 * before it goes on, and finishes with UpdateControls, except after Help.
 */
#include "gui/core/window.h"

#include "gui/core/toolkit.h"
#include "gui/widgets/native_control.h"
#include "gui/widgets/native_window.h"

namespace tolvane {

LWindow::~LWindow()
{
    DestroyWindow();
}

void LWindow::OnCommand(int command, intptr_t)
{
    // Any handler may end or delete the window.
    const WindowRef self(*this);
    switch (command) {
    case kCommandToggleToolbar:
        if (QWidget* toolbar = IsTopLevel() ? GetNativeWindow()->Toolbar() : nullptr) {
            toolbar->setVisible(toolbar->isHidden());
            RelayoutControls();
        }
        break;
    case kCommandHelp:
        OnHelp();
        return;
    case kCommandCancel:
        if (OnCancel() && self.GetIfOpen())
            EndDialog(kCommandCancel);
        break;
    case kCommandOk:
        // Taking the focus away commits a text being edited, so OnOK sees the new value; if OnOK
        // refuses, editing gets the focus back.
        LoseEditControlFocus();
        if (self.GetIfOpen() && OnOK() && self.GetIfOpen())
            EndDialog(kCommandOk);
        else if (self.GetIfOpen())
            RegainEditControlFocus(GetView());
        break;
    case kCommandWindowReady:
        OnWindowReady();
        break;
    }
    if (self.GetIfOpen() && IsShowing())
        UpdateControls();
}

void LWindow::OnHelp()
{
    ShowHelpTopic("index");
}

} // namespace tolvane
