#include "app/services/suite_controls.h"

namespace tolvane {
namespace {

constexpr int kHeadingLeft = CharsWide(1.7);
constexpr int kHeadingTop = 4;
constexpr int kBulletLeft = CharsWide(3);
constexpr int kBulletSize = CharsHigh(0.7);
constexpr int kTextLeft = CharsWide(5);
constexpr int kLinesTop = CharsHigh(1.6);
constexpr int kLinePitch = CharsHigh(1.1);

constexpr LGuiColor kBorder{137, 140, 149};
constexpr LGuiColor kLinkColor{0, 50, 198};
constexpr LGuiColor kActiveColor{30, 144, 0};

} // namespace

void SuiteFeaturedTasks::SetItems(std::vector<SuiteItem> items)
{
    m_items = std::move(items);
    m_hovered.reset();
    Invalidate();
}

LRectangle SuiteFeaturedTasks::GetLineRect(size_t line) const
{
    const int top = kLinesTop + static_cast<int>(line) * kLinePitch;
    return {kTextLeft, top, GetWidth(), top + kLinePitch};
}

void SuiteFeaturedTasks::Paint(LPaintContext& context)
{
    context.FillRect(kWhite, GetBounds());
    context.StrokeRect({kBorder}, GetBounds());
    context.SetFont(LGuiFont::CreateSystemRelative(2, {.bold = true}));
    context.SetTextColor(kBlack);
    context.DrawTextInRect("Featured Tasks", {kHeadingLeft, kHeadingTop, GetWidth(), kLinesTop});

    for (size_t line = 0; line < m_items.size(); ++line) {
        LRectangle rect = GetLineRect(line);
        m_bullet.DrawScaled(context, LRectangle::FromSize(kBulletLeft, rect.top + (kLinePitch - kBulletSize) / 2,
                                                          kBulletSize, kBulletSize));
        const auto drawLink = [&](std::string_view text, bool active) {
            context.SetFont(LGuiFont::CreateSystemRelative(-2, {.underline = active}));
            context.SetTextColor(active ? kActiveColor : kLinkColor);
            context.DrawTextLeft(text, rect);
            rect.left += context.MeasureText(text).width + CharsWide(3.3);
        };
        drawLink(m_items[line].task, m_hovered == line);
        drawLink("Open App", true);
    }
}

std::optional<size_t> SuiteFeaturedTasks::HitTest(int x, int y) const
{
    for (size_t line = 0; line < m_items.size(); ++line) {
        if (GetLineRect(line).Contains(x, y))
            return line;
    }
    return std::nullopt;
}

AreaToolTip SuiteFeaturedTasks::GetToolTipAt(int x, int y) const
{
    const std::optional<size_t> line = HitTest(x, y);
    return line ? AreaToolTip{"Click to run " + m_items[*line].program->title, GetLineRect(*line)} : AreaToolTip{};
}

void SuiteFeaturedTasks::OnMouseMove(int x, int y)
{
    const std::optional<size_t> line = HitTest(x, y);
    if (std::exchange(m_hovered, line) == line)
        return;
    SetCursorShape(line ? CursorShape::Hand : CursorShape::Arrow);
    Invalidate();
}

void SuiteFeaturedTasks::OnLButtonDown(int x, int y)
{
    if (const std::optional<size_t> line = HitTest(x, y))
        m_listener.StartSuiteProgram(m_items[*line]);
}

void SuiteFeaturedTasks::OnRButtonDown(int x, int y)
{
    if (const std::optional<size_t> line = HitTest(x, y))
        m_listener.ShowContextMenu(m_items[*line]);
}

} // namespace tolvane
