// The yellow strip above the status bar: one line of text, up to three buttons and a close cross. Each of these closes
// the bar and sends its command to the window.
#pragma once

#include "gui/paint/paint_control.h"

#include <vector>

namespace tolvane {

constexpr int kInfoBarId = 9599;

struct LInfoBarButton {
    std::string label; // without one there is no button
    int command = 0;
};

class LInfoBar : public LPaintControl {
public:
    static constexpr int kHeight = CharsHigh(2.375);

    // Adds the bar to the window, hidden.
    void Create(LWindow& window);

    // Replaces what the bar is showing.
    void Show(std::string_view text, std::vector<LInfoBarButton> buttons, int closeCommand = 0);
    void Close();
    bool IsShown() const { return m_shown; }

    // Puts the bar, if it is shown, above `bottom` and returns the bottom of what is left.
    int Layout(int width, int bottom);

    const std::string& GetText() const { return m_text; }

    // Those of the buttons, then that of the cross.
    std::vector<LRectangle> GetClickAreas() const { return Arrange().clickAreas; }

    void Paint(LPaintContext& context) override;
    AreaToolTip GetToolTipAt(int, int) const override { return {m_text, GetBounds()}; }

protected:
    void OnMouseMove(int x, int y) override;
    void OnMouseLeave() override { SetPointerState(kNothing, m_pressed); }
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;

private:
    static constexpr int kNothing = -1;

    struct Arrangement {
        LRectangle text;
        std::vector<LRectangle> clickAreas;
    };

    Arrangement Arrange() const;
    int HitTest(int x, int y) const;
    void SetPointerState(int hovered, int pressed);
    void SetShown(bool shown);

    std::string m_text;
    std::vector<LInfoBarButton> m_buttons;
    int m_closeCommand = 0;
    bool m_shown = false;
    int m_hovered = kNothing; // indices of click areas
    int m_pressed = kNothing;
};

} // namespace tolvane
