// The sizes that texts and controls need, and the row of buttons at the bottom of a dialog.
#pragma once

#include "gui/core/window_base.h"

#include <string_view>

namespace tolvane {

struct FontExtent {
    int ascent = 0;
    int descent = 0;
};

class LControlMeasures : public virtual LWindowBase {
public:
    // In the system font.
    static int GetTextWidth(std::string_view text);
    static int GetWrappedTextHeight(std::string_view text, int width);
    static int GetPushButtonWidth(std::string_view text);

    // In a control's font; an id below 1 stands for the system font.
    int GetTextWidthInControlFont(int id, std::string_view text) const;
    int GetWrappedTextHeightInControlFont(int id, std::string_view text, int width) const;
    FontExtent GetControlLineHeight(int id) const;

    // A control's own text.
    int GetControlTitleWidth(int id) const;
    int GetControlTitleHeight(int id, int width) const;
    int GetStaticTextWidth(int id) const { return GetControlTitleWidth(id); }
    int GetStaticTextHeight(int id, int width) const { return GetControlTitleHeight(id, width); }

    int GetButtonWidth(int id) const; // 0 for other controls
    int GetCheckBoxWidth(int id) const;
    int GetDialogButtonWidth() const; // of Cancel

    // Places whichever exist of the separator, Help at the left, and Cancel and OK at the right, along the bottom of
    // the client rectangle. The extra button or check box goes to the left of Cancel. Tab meets them in that order.
    void LayoutDialogButtons(int x, int y, int width, int height);
    void LayoutDialogButtonsWithExtra(int extraId, int x, int y, int width, int height);

    // Puts the status bar, if the window has one, along the bottom and returns the height left above it.
    int LayoutBottomBar(int width, int height);
};

} // namespace tolvane
