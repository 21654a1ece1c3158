// The geometry of the grid's cells, and their painting.
#include "gui/controls/control_colors.h"
#include "gui/controls/thumbnail_grid.h"

namespace tolvane {
namespace {

constexpr int kCaptionPadding = 2;
constexpr int kIconPadding = 4;
constexpr int kCaptionGap = 6;
constexpr int kCaptionLines = 2;
constexpr LSize kLeastCellMargins{10, 16};
constexpr LGuiColor kDisabledSelectionColor{200, 200, 200};

LGuiFont CaptionFont()
{
    return LGuiFont::CreateScaled(0.9f);
}

// The height reserved for two lines. CaptionRect cuts longer captions to it, so rows keep one
// height whatever their texts.
int TallestCaption()
{
    return kCaptionLines * CaptionFont().GetSizePixels();
}

} // namespace

void LThumbnailGrid::SetIconWidth(int width)
{
    m_icon.width = width;
    // The cell only grows: an icon width of 100 asks for at least 110, and a smaller icon set
    // later does not shrink it.
    m_cell.width = std::max(m_cell.width, width + kLeastCellMargins.width);
}

void LThumbnailGrid::SetIconHeight(int height)
{
    m_icon.height = height;
    // Passes the present height through the minimum again, since that depends on the icon height
    // just changed.
    SetCellHeight(m_cell.height);
}

void LThumbnailGrid::SetCellHeight(int height)
{
    // An icon of 80 and a caption height of 24 need 80 + 24 + 16, so a request for 100 gives 120.
    m_cell.height = std::max(height, m_icon.height + TallestCaption() + kLeastCellMargins.height);
}

int LThumbnailGrid::Columns(int width) const
{
    // At least 1, even for a view narrower than a cell or before a cell width is set, because
    // callers divide by the result.
    return m_cell.width > 0 ? std::max(width / m_cell.width, 1) : 1;
}

int LThumbnailGrid::RowHeight() const
{
    // The caption gap keeps this above zero even while the icon and cell heights are zero; hit
    // testing and painting divide by it.
    return std::max(m_cell.height, m_icon.height + kCaptionGap + TallestCaption());
}

// What a cell has to spare lies above its icon.
LRectangle LThumbnailGrid::IconRect(int index) const
{
    const int columns = Columns(GetWidth());
    const int cellBottom = (index / columns + 1) * RowHeight();
    // Measured up from the bottom of the row. With 3 columns, cells 110 wide, rows 120 high, a 100
    // by 80 icon and a caption height of 24, item 4 is in row 1, column 1: left is 110 + 5 = 115
    // and top is 240 - 24 - 6 - 80 = 130, which leaves 10 pixels spare above.
    return LRectangle::FromSize(index % columns * m_cell.width + (m_cell.width - m_icon.width) / 2,
                                cellBottom - TallestCaption() - kCaptionGap - m_icon.height, m_icon.width,
                                m_icon.height);
}

LRectangle LThumbnailGrid::CaptionRect(int index) const
{
    // This context only measures, so the rectangle can also be had outside painting, as for a hit
    // test. Its font must stay the one PaintContents draws with, or the text would not fit.
    LPaintContext context;
    context.SetFont(CaptionFont());
    const LSize text = context.MeasureText(m_items[index].caption, m_cell.width - 2 * (kCaptionPadding + kIconPadding));
    const LRectangle icon = IconRect(index);
    return LRectangle::FromSize(icon.left + (icon.Width() - text.width) / 2, icon.bottom + kCaptionGap, text.width,
                                std::min(text.height, TallestCaption()));
}

LRectangle LThumbnailGrid::GetItemRect(int index) const
{
    if (!HasItem(index))
        return {};
    const int left = index % Columns(GetWidth()) * m_cell.width;
    // Takes the full width of the cell but only the height from just above the icon to the end of
    // the caption, so clicks in the spare space above hit nothing.
    return {left, IconRect(index).top - kIconPadding, left + m_cell.width, CaptionRect(index).bottom};
}

int LThumbnailGrid::HitTest(int x, int contentsY) const
{
    const int columns = Columns(GetWidth());
    // Only the row under the point is searched: with 3 columns and rows of 120, a y of 250 tests
    // items 6 to 8. Indexes past the last item give an empty rectangle.
    const int first = contentsY / RowHeight() * columns;
    for (int index = first; index < first + columns; ++index) {
        if (GetItemRect(index).Contains(x, contentsY))
            return index;
    }
    return kNone;
}

LSize LThumbnailGrid::PaintContents(LPaintContext& context)
{
    const int columns = Columns(context.GetSize().width);
    // The size of the contents is returned in either case, so a context that cannot draw still
    // serves to measure them.
    if (context.CanDraw()) {
        const LRectangle area = context.GetBoundsRect();
        context.FillRect(kWhite, area);
        context.SetFont(CaptionFont());
        context.Translate(0, static_cast<float>(-GetScrollY()));
        // Only rows that show are painted. At scroll 250 in a view 300 high, with rows of 120 and
        // 3 columns, first is 250 / 120 * 3 = 6 and end is (550 / 120 + 1) * 3 = 15.
        const int first = (area.top + GetScrollY()) / RowHeight() * columns;
        const int end = ((area.bottom + GetScrollY()) / RowHeight() + 1) * columns;
        for (int index = first; index < end && HasItem(index); ++index)
            PaintItem(context, index);
        // Undoes the scroll offset, so that the focus frame stays with the view and does not move
        // with the contents.
        context.Translate(0, static_cast<float>(GetScrollY()));
        // As the other owner-drawn controls do, around what can be seen of it.
        if (HasFocus())
            context.StrokeRect({kAccentColor}, GetBounds());
    }
    // Rounds up: 7 items in 3 columns need 3 rows, and no items need none.
    const int rows = (GetItemCount() + columns - 1) / columns;
    return {context.GetSize().width, rows * RowHeight()};
}

void LThumbnailGrid::PaintItem(LPaintContext& context, int index) const
{
    const Item& item = m_items[index];
    const LRectangle icon = IconRect(index);
    const LRectangle caption = CaptionRect(index);
    const bool selected = IsItemSelected(index);
    if (selected) {
        const LGuiColor color = IsEnabled() ? kAccentColor : kDisabledSelectionColor;
        context.FillRoundedRect(color, icon.Inflated(kIconPadding, kIconPadding), kIconPadding);
        if (!item.caption.empty())
            context.FillRoundedRect(color, caption.Inflated(kCaptionPadding, 0), kCaptionPadding);
    }
    // An item may hold an index with no icon behind it, for instance after SetIcons has put in a
    // shorter list. It then shows its caption alone.
    if (item.icon >= 0 && item.icon < std::ssize(m_icons))
        m_icons[item.icon].DrawScaled(context, icon);
    context.SetTextColor(selected ? kWhite : kBlack);
    context.DrawTextInRect(item.caption, caption,
                           {LTextAlignment::Centre, VerticalAlign::Top, true, TextTrim::Ellipsis});
}

} // namespace tolvane
