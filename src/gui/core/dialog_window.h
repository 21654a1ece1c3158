// Dialogs: windows with a layout table that are run modally.
#pragma once

#include "gui/core/layout_table.h"
#include "gui/core/window.h"

#include <functional>
#include <string>

namespace tolvane {

class LDialogWindow;

// The template of a dialog, which can also serve as a page inside another window.
struct LDialogGenData {
    std::string title;
    int width = 0; // the layout's size holds where it is larger
    int height = 0;

    // Adds the controls, offset by (x, y), and fills the window's layout. A page gets no OK, Cancel and Help.
    std::function<void(LDialogWindow& window, int x, int y, bool withButtons)> createControls;
    bool closable = true;
};

class LDialogWindow : public LWindow {
public:
    ~LDialogWindow() override;

    bool CreateFromTemplate(const LDialogGenData& dialog);

    // Each creates the window and runs it in the middle of the screen. True if it ended with OK.
    bool DoModalFromTemplate(LWindow* parent, const LDialogGenData& dialog);
    bool DoModalWithSize(LWindow* parent, int halfWidth, int halfHeight); // in units of two pixels
    bool DoModalWithCharSize(LWindow* parent, double columns, double lines);

    // Also empties the layout afterwards.
    bool DoModal(LWindow* parent, Placement placement) override;

    LGUILayoutTable& GetLayout() { return m_layout; }
    virtual void ArrangeLayout(const PixelRect& rect);
    virtual int GetButtonAreaHeight() const { return kDialogMarginY + kLineHeight; }
    bool GetTemplateFlag() const { return m_fromTemplate; }

    // Without a resize handler, this arranges the layout and below it the buttons that the layout does not place.
    void RelayoutControls() override;

protected:
    // Runs the template's callback and returns the client size that the template and its layout need.
    PixelSize ApplyTemplate(const LDialogGenData& dialog, bool withButtons);

private:
    int GetHeightBelowLayout();

    LGUILayoutTable m_layout;
    bool m_fromTemplate = false;
};

// A dialog whose OK button has another caption. An OnInit of its own must call this one.
class LOkDialog : public LDialogWindow {
public:
    void SetOkText(std::string_view text) { m_okText = text; }
    void OnInit() override;

private:
    std::string m_okText = "OK";
};

} // namespace tolvane
