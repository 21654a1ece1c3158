#include "gui/controls/status_bar.h"

#include "base/text.h"
#include "gui/controls/control_colors.h"
#include "gui/core/window.h"

namespace tolvane {
namespace {

constexpr int kPadding = CharsWide(1.25);
constexpr int kTextTop = CharsHigh(0.42);
constexpr int kImageSize = 16;
constexpr int kImageGap = CharsWide(0.7);

} // namespace

void LStatusBar::Create(LWindow& window)
{
    window.AddPaintControl(kStatusBarId);
    Attach(window, kStatusBarId);
    SetFocusPolicy(FocusPolicy::Never);
    SetParts(std::array{kRestOfBar});
    const PixelSize client = window.GetClientSize();
    window.LayoutBottomBar(client.width, client.height);
}

void LStatusBar::SetParts(std::span<const int> rightEdges)
{
    if (!IsAttached())
        return;
    m_partCount = static_cast<int>(std::min<size_t>(rightEdges.size(), kMostParts));
    for (int part = 0; part < m_partCount; ++part) {
        const int edge = rightEdges[part];
        m_parts[part].width = edge == kRestOfBar ? kRestOfBar : std::max(edge - GetPartRect(part).left, 0);
    }
    Invalidate();
}

void LStatusBar::SetPartText(std::string_view text, int part)
{
    if (!IsAttached() || part < 0 || part >= kMostParts)
        return;
    m_parts[part].text = CutUtf8(text);
    m_partCount = std::max(m_partCount, part + 1);
    Invalidate();
}

LRectangle LStatusBar::GetPartRect(int part) const
{
    LRectangle rect{0, 0, 0, GetHeight()};
    for (int index = 0; index <= part && index < kMostParts; ++index) {
        const int width = m_parts[index].width;
        rect.left = rect.right;
        rect.right = width == kRestOfBar ? std::max(GetWidth(), rect.left) : rect.left + width;
    }
    return rect;
}

int LStatusBar::PartAt(int x) const
{
    for (int part = 0; part < m_partCount; ++part) {
        if (x < GetPartRect(part).right)
            return part;
    }
    return -1;
}

void LStatusBar::Paint(LPaintContext& context)
{
    context.FillRect(kStatusBarColor, GetBounds());
    context.SetPen({GetWindow()->IsActive() ? kWindowFrameColor : kLightGreyColor});
    context.DrawLine(0, 0, GetWidth(), 0);

    context.SetTextColor(GetSystemColor(SystemColor::WindowText));
    for (int index = 0; index < m_partCount; ++index) {
        const LStatusBarPart& part = m_parts[index];
        LRectangle rect = GetPartRect(index).Intersected(GetBounds());
        rect.left += kPadding;
        rect.top = kTextTop;
        if (!part.image.IsEmpty() && !rect.IsEmpty()) {
            part.image.DrawScaled(context, LRectangle::FromSize(rect.left, rect.top, kImageSize, kImageSize));
            rect.left += kImageSize + kImageGap;
        }
        context.DrawTextInRect(part.text, rect, {.trim = TextTrim::Ellipsis});
    }
}

AreaToolTip LStatusBar::GetToolTipAt(int x, int) const
{
    const int part = PartAt(x);
    return part < 0 ? AreaToolTip{} : AreaToolTip{m_parts[part].toolTip, GetPartRect(part)};
}

void LStatusBar::OnLButtonUp(int x, int)
{
    const int part = PartAt(x);
    if (part >= 0 && m_parts[part].command != kNoCommand)
        GetWindow()->OnCommand(m_parts[part].command, 0);
}

} // namespace tolvane
