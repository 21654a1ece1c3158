// The frame that the application's small dialogs share: a fixed size, and Help, Cancel and OK along the bottom.
#pragma once

#include "gui/core/dialog_window.h"

#include <initializer_list>

namespace tolvane {

// Of a text that says what is wrong with the disc.
inline constexpr LGuiColor kWarningColor{0xD0, 0x10, 0x10};

class StandardDialog : public LDialogWindow {
public:
    // True when the user confirmed.
    bool Run(LWindow* parent);

    void OnHelp() override;

protected:
    struct Form {
        std::string title;
        int width = 0;
        int height = 0;
        std::string_view helpTopic;
        std::string_view okText = "OK";
        bool hasSeparator = false;    // above the buttons
        int extraButton = kNoCommand; // one of the dialog's own, which goes left of Cancel
    };

    static constexpr int kLeft = kDialogMarginX;
    static constexpr int kGroupLeft = kLeft + 14; // of the controls in a group box

    explicit StandardDialog(Form form) : m_form(std::move(form)) {}

    virtual void CreateControls() = 0;

    void AddLabel(int id, std::string_view text, int x, int y, int width, int height = kLineHeight);
    void EnableControls(std::initializer_list<int> ids, bool enable);
    void ArrangeButtons();

    // From x to the right margin that matches `left`.
    int WidthFrom(int x, int left = kLeft) const { return m_form.width - left - x; }

private:
    Form m_form;
};

} // namespace tolvane
