// A message with a list of actions to choose from, and perhaps a "Show this dialog again" box.
#pragma once

#include "gui/core/dialog_window.h"

namespace tolvane {

struct MessageAction {
    int id = 0; // positive; any other ends the list
    std::string title;
    std::string note;
};

class LOptionalMessageDialog : public LDialogWindow {
public:
    enum ControlId { kMessage = 101, kDetail = 102, kCheckBox = 104, kFirstAction = 200 };

    // The close variant says "Close" for "Cancel" and has a close box.
    LOptionalMessageDialog(LWindow* owner, std::string_view caption, std::string_view text, std::string_view detail,
                           std::vector<MessageAction> actions, int defaultActionId = 0, bool closeVariant = false);

    // Leaves the actions as the only way out.
    void DisableCancel() { m_allowCancel = false; }

    // The id of the chosen action, or -1.
    int DoModal();
    using LDialogWindow::DoModal;

    bool showCheckBox = false;
    bool checkState = true; // before and after
    std::string checkBoxText = "Show this dialog again";

protected:
    void OnInit() override;
    void OnDestroy() override;
    bool OnCancel() override { return m_allowCancel; }
    void OnCommand(int command, intptr_t extra) override;

private:
    int AddActionButtons();
    void BuildLayout(int width);

    LWindow* m_owner;
    std::string m_caption;
    std::string m_text;
    std::string m_detail;
    std::vector<MessageAction> m_actions;
    int m_defaultActionId;
    bool m_closeVariant;
    bool m_allowCancel = true;
    int m_result = -1;
};

} // namespace tolvane
