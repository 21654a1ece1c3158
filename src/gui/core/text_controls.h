// One-line text inputs and the edit view, which holds any number of lines.
#pragma once

#include "gui/core/text_alignment.h"
#include "gui/core/window_base.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tolvane {

struct LEditFlags {
    bool readOnly = false;
    bool digitsOnly = false;
    LTextAlignment alignment = LTextAlignment::Left;

    // Text inputs only.
    bool password = false;

    // Edit views only.
    bool lowerCase = false;
    bool upperCase = false;
    bool border = false;
    bool horizontalScroll = false; // otherwise lines wrap
    bool verticalScroll = false;
    bool singleLine = false;
    bool richText = false;
    bool detectLinks = false; // needs rich text
};

// Judges the whole text that an edit would leave; false refuses the edit.
using LInputFilter = std::function<bool(std::string_view proposedText)>;

// A text input sends its id at every change and once more when editing ends, unless a command is bound to the event.
// A password input sends only bound commands. An edit view reports changes while it has the focus or holds rich text.
class LTextControls : public virtual LWindowBase {
public:
    void AddTextInput(int id, const LEditFlags& flags, int x, int y, int width);
    void AddTextInputDefault(int id, const LEditFlags& flags = {});

    void AddEditView(int id, const LEditFlags& flags);
    void AddEditViewAt(int id, const LEditFlags& flags, int x, int y, int width, int height);
    // Plain text, with a border and a vertical scroll bar.
    void AddEditViewFlags(int id);

    // These also serve labels, hyperlinks and combo boxes. On a text input, SetItemText reports a change as typing
    // does.
    void SetItemText(int id, std::string_view text);
    void SetEditText(int id, std::string_view text) { SetItemText(id, text); }
    std::string GetItemText(int id) const;
    std::string GetEditText(int id) const { return GetItemText(id); }
    // What fits a buffer of `size` bytes beside its terminator, cut between characters.
    std::string GetItemTextLen(int id, size_t size) const;
    std::string GetItemTextTrimmed(int id) const;
    // The decimal integer that the text begins with, or 0.
    long GetItemInt(int id) const;

    // Limits what the user can type: a text input to `length` characters (0: any number), an edit view to one fewer.
    void SetTextLimit(int id, size_t length);
    // Selects the characters `first` to `last`, both included.
    void SetEditSelection(int id, int first, int last);
    // For a text input or a combo box. Has no effect on a digits-only input.
    void SetInputFilter(int id, LInputFilter filter);
    // Shown in grey while the input is empty.
    void SetInputPrompt(int id, std::string_view text);

    // The command for a change of the control's text, in place of its id.
    void SetControlCommandForKey(int id, int command);
    // Pasting into the input then sends this command and inserts nothing.
    void SetInputCommandForKey(int id, int command);

    bool IsInputBeingEdited(int id) const;
    // Of whichever control in the application has the keyboard focus.
    static bool IsFocusEditable();
    static bool IsFocusRichText();
};

} // namespace tolvane
