/*
 * Lays out, paints and serves a strip of text, buttons and a cross. Arrange works out the
 * rectangles afresh from the current width, and painting and hit testing both take them from
 * there, so what is drawn and what can be clicked agree. An element is known by its index among
 * the click areas, the cross being last. The mouse handlers keep the hovered and pressed indices,
 * and a release over the pressed element closes the bar before its command goes out. Create has to
 * come first: an unattached bar stays hidden.
 */
#include "app/startup/info_bar.h"

#include "base/text.h"
#include "gui/core/window.h"

namespace tolvane {
namespace {

constexpr int kMargin = CharsWide(2);
constexpr int kLeastButtonWidth = CharsWide(15);
constexpr int kCrossSize = 10;

constexpr LGuiColor kBackground{255, 245, 131};
constexpr LGuiColor kBorder{145, 145, 145};
constexpr LGuiColor kDark{155, 138, 50};
constexpr LGuiColor kButtonFace{245, 245, 245};

void PaintButton(LPaintContext& context, std::string_view label, const LRectangle& rect)
{
    context.FillRect(kButtonFace, rect);
    context.StrokeRect({kDark}, rect);
    context.DrawTextCentred(label, rect);
}

void PaintCross(LPaintContext& context, const LRectangle& area)
{
    const LRectangle cross = LRectangle::FromSize(area.left + (area.Width() - kCrossSize) / 2,
                                                  area.top + (area.Height() - kCrossSize) / 2, kCrossSize, kCrossSize);
    context.SetPen({kDark, 2});
    context.DrawLine(cross.left, cross.top, cross.right, cross.bottom);
    context.DrawLine(cross.left, cross.bottom, cross.right, cross.top);
}

} // namespace

void LInfoBar::Create(LWindow& window)
{
    window.AddPaintControl(kInfoBarId);
    Attach(window, kInfoBarId);
    SetFocusPolicy(FocusPolicy::Never);
    SetShown(false);
}

void LInfoBar::Show(std::string_view text, std::vector<LInfoBarButton> buttons, int closeCommand)
{
    m_text = CutUtf8(text);
    m_buttons = std::move(buttons);
    // Dropped before anything is measured, so that an index into m_buttons is also the index of
    // its click area.
    std::erase_if(m_buttons, [](const LInfoBarButton& button) { return button.label.empty(); });
    m_closeCommand = closeCommand;
    SetShown(true);
}

void LInfoBar::Close()
{
    if (m_shown)
        SetShown(false);
}

void LInfoBar::SetShown(bool shown)
{
    m_shown = shown && IsAttached();
    // Show may have brought fewer buttons: a pressed index of 2 kept from the last set would reach
    // past the click areas in Paint.
    m_hovered = m_pressed = kNothing;
    if (LWindow* window = GetWindow()) {
        window->ShowControl(kInfoBarId, shown);
        // Layout returns another bottom edge for a shown bar than for a hidden one, so the window
        // has to arrange its controls again.
        window->RelayoutControls();
        Invalidate();
    }
}

int LInfoBar::Layout(int width, int bottom)
{
    if (!m_shown || !IsAttached())
        return bottom;
    GetWindow()->MoveControl(kInfoBarId, 0, bottom - kHeight, width, kHeight);
    return bottom - kHeight;
}

// The text and the buttons are one group, centred in the space to the left of the cross.
LInfoBar::Arrangement LInfoBar::Arrange() const
{
    const LPaintContext ruler;
    const LRectangle crossArea{GetWidth() - kCrossSize - 2 * kMargin, 0, GetWidth(), kHeight};

    std::vector<int> widths;
    int buttonsWidth = m_buttons.empty() ? 0 : kMargin;
    for (const LInfoBarButton& button : m_buttons) {
        widths.push_back(std::max(kLeastButtonWidth, ruler.MeasureText(button.label).width + 2 * kMargin));
        buttonsWidth += kControlGap + widths.back();
    }

    // At least 1, since a narrow window would make this negative. Text that fills the room keeps
    // half of kMargin free on either side.
    const int room = std::max(crossArea.left - buttonsWidth - kMargin, 1);
    const int textWidth = std::min(ruler.MeasureText(m_text).width, room);
    const int textHeight = std::min(ruler.MeasureText(m_text, room).height, kHeight - 1);

    Arrangement arrangement;
    // With the cross area at 600, 200 for the buttons and 300 of text, the text starts at (600 -
    // 200 - 300) / 2 = 50 and ends at 350. The buttons end at 550, which leaves 50 on the right
    // too. The added 1 in the height skips the border line.
    arrangement.text = LRectangle::FromSize((crossArea.left - buttonsWidth - textWidth) / 2,
                                            (kHeight - 1 - textHeight) / 2 + 1, textWidth, textHeight);
    int x = arrangement.text.right + kMargin;
    for (const int width : widths) {
        arrangement.clickAreas.push_back(
            LRectangle::FromSize(x + kControlGap, (kHeight - kLineHeight + 1) / 2, width, kLineHeight));
        x = arrangement.clickAreas.back().right;
    }
    // Has to stay last: Paint takes the cross from the back, and OnLButtonUp knows it by an index
    // equal to the number of buttons.
    arrangement.clickAreas.push_back(crossArea);
    return arrangement;
}

void LInfoBar::Paint(LPaintContext& context)
{
    context.FillRect(kBackground, GetBounds());
    context.SetPen({kBorder});
    context.DrawLine(0, 0, GetWidth(), 0);

    Arrangement arrangement = Arrange();
    if (m_pressed != kNothing && m_pressed == m_hovered)
        arrangement.clickAreas[m_pressed] = arrangement.clickAreas[m_pressed].Moved(1, 1);

    context.SetTextColor(kBlack);
    context.DrawTextInRect(m_text, arrangement.text, {.wrap = true, .trim = TextTrim::Ellipsis});
    for (size_t index = 0; index < m_buttons.size(); ++index)
        PaintButton(context, m_buttons[index].label, arrangement.clickAreas[index]);
    PaintCross(context, arrangement.clickAreas.back());
}

int LInfoBar::HitTest(int x, int y) const
{
    const std::vector<LRectangle> areas = GetClickAreas();
    // The first match counts, so a button that a narrow window pushes over the cross gets the
    // click.
    const auto found = std::ranges::find_if(areas, [&](const LRectangle& area) { return area.Contains(x, y); });
    return found == areas.end() ? kNothing : static_cast<int>(found - areas.begin());
}

void LInfoBar::SetPointerState(int hovered, int pressed)
{
    if (hovered != m_hovered || pressed != m_pressed)
        Invalidate();
    m_hovered = hovered;
    m_pressed = pressed;
}

void LInfoBar::OnMouseMove(int x, int y)
{
    SetPointerState(HitTest(x, y), m_pressed);
}

void LInfoBar::OnLButtonDown(int x, int y)
{
    const int element = HitTest(x, y);
    SetPointerState(element, element);
}

void LInfoBar::OnLButtonUp(int x, int y)
{
    const int element = HitTest(x, y);
    // A press and a release beside the elements both give kNothing, and being equal must not make
    // them a click.
    const bool clicked = element != kNothing && element == m_pressed;
    SetPointerState(kNothing, kNothing);
    if (!clicked)
        return;

    // With two buttons, 0 and 1 are theirs and 2 is the cross. The bar closes before the command
    // is sent, so a handler that calls Show again leaves its new bar standing.
    const int command = element < std::ssize(m_buttons) ? m_buttons[element].command : m_closeCommand;
    Close();
    if (command > 0)
        GetWindow()->SendCommandToSelf(command);
}

} // namespace tolvane
