#include "app/services/suite_controls.h"
#include "services/suite/programs.h"

namespace tolvane {
namespace {

constexpr int kGap = CharsHigh(0.7);
constexpr int kLeft = CharsWide(1.5);
constexpr int kRightMargin = CharsWide(2);
constexpr LSize kButtonSize{CharsWide(14), CharsHigh(1.8)};

constexpr LGuiColor kTitleColor{17, 34, 204};
constexpr LGuiColor kHoveredTextColor{10, 48, 0};
constexpr LGuiColor kButtonBorder{129, 130, 135};
constexpr LGuiColor kPressedBorder{209, 209, 209};

struct ButtonLook {
    std::string_view label;
    LGuiColor normal;
    LGuiColor hovered;
    LGuiColor pressed;
};

constexpr ButtonLook kInstalledLook{"Run It Now", {83, 215, 192}, {113, 245, 222}, {73, 175, 162}};
constexpr ButtonLook kMissingLook{"Open App", {83, 215, 92}, {113, 245, 122}, {73, 175, 62}};
constexpr ButtonLook kUnavailableLook{"Not Installed", {180, 180, 180}};

} // namespace

void SuiteProgramList::SetItems(const std::vector<SuiteItem>& items)
{
    m_hovered = {};
    m_pressed = nullptr;
    m_tiles.clear();
    for (const SuiteItem& item : items)
        m_tiles.push_back({item});
    Refresh();
    ScrollTo(0);
}

void SuiteProgramList::Refresh()
{
    for (Tile& tile : m_tiles) {
        tile.installed = IsProgramInstalled(tile.item.program->name);
        tile.launchable = tile.installed || CanDownloadPrograms();
    }
    UpdateLayout();
}

LSize SuiteProgramList::PaintContents(LPaintContext& context)
{
    context.FillRect(kWhite, context.GetBoundsRect());
    int top = kGap / 2 - GetScrollY();
    for (Tile& tile : m_tiles) {
        PaintTile(context, tile, top);
        top = tile.area.bottom;
    }
    return {context.GetSize().width, top + GetScrollY()};
}

void SuiteProgramList::PaintTile(LPaintContext& context, Tile& tile, int top)
{
    const SuiteProgramRow& program = *tile.item.program;
    const int width = context.GetSize().width;
    const int buttonLeft = width - kRightMargin - kButtonSize.width;
    const int textWidth = std::max(buttonLeft - kControlGap - kLeft, 1);
    const bool hovered = m_hovered.tile == &tile;

    int y = top + kGap / 2;
    const auto drawText = [&](std::string_view text, const LGuiFont& font, LGuiColor color) {
        context.SetFont(font);
        context.SetTextColor(color);
        const int height = context.MeasureText(text, textWidth).height;
        context.DrawTextInRect(text, LRectangle::FromSize(kLeft, y, textWidth, height), {.wrap = true});
        y += height + 1;
    };
    drawText(program.title, LGuiFont::CreateSystemRelative(4, {.underline = hovered}), kTitleColor);
    drawText(program.description, {}, hovered ? kHoveredTextColor : kBlack);

    tile.area = {kLeft, top, width, std::max(y + kGap / 2, top + kButtonSize.height + kGap)};
    tile.button = LRectangle::FromSize(buttonLeft, top + (tile.area.Height() - kButtonSize.height) / 2,
                                       kButtonSize.width, kButtonSize.height);
    PaintButton(context, tile);
}

void SuiteProgramList::PaintButton(LPaintContext& context, const Tile& tile) const
{
    const ButtonLook& look = tile.installed ? kInstalledLook : tile.launchable ? kMissingLook : kUnavailableLook;
    const bool pressed = m_pressed == &tile;
    const LGuiColor color = pressed ? look.pressed : m_hovered == Spot{&tile, true} ? look.hovered : look.normal;
    FillAxialGradient(context, ScaleColor(color, 1.05), ScaleColor(color, 0.87), GradientDirection::TopToBottom,
                      tile.button);
    context.StrokeRect({pressed ? kPressedBorder : kButtonBorder, pressed ? 2.f : 1.f}, tile.button.Inflated(1, 1));
    context.SetFont(LGuiFont::CreateSystemRelative(2));
    context.SetTextColor(kWhite);
    context.DrawTextCentred(look.label, tile.button);
}

SuiteProgramList::Spot SuiteProgramList::HitTest(int x, int y) const
{
    for (const Tile& tile : m_tiles) {
        const bool onButton = tile.button.Contains(x, y);
        if (tile.area.Contains(x, y) && (onButton ? tile.launchable : HasProductPage(*tile.item.program)))
            return {&tile, onButton};
    }
    return {};
}

AreaToolTip SuiteProgramList::GetToolTipAt(int x, int y) const
{
    const auto [tile, onButton] = HitTest(x, y);
    if (!tile)
        return {};
    const std::string& title = tile->item.program->title;
    if (onButton)
        return {(tile->installed ? "Click to run " : "Click to install and run ") + title, tile->button};
    return {"Click to visit the webpage for " + title,
            {tile->area.left, tile->area.top, tile->button.left, tile->area.bottom}};
}

void SuiteProgramList::OnMouseMove(int x, int y)
{
    const Spot spot = HitTest(x, y);
    if (std::exchange(m_hovered, spot) == spot)
        return;
    if (!spot.tile)
        m_pressed = nullptr;
    SetCursorShape(spot.tile ? CursorShape::Hand : CursorShape::Arrow);
    Invalidate();
}

void SuiteProgramList::OnLButtonDown(int x, int y)
{
    const auto [tile, onButton] = HitTest(x, y);
    m_pressed = onButton ? tile : nullptr;
    Invalidate();
    if (tile && !onButton)
        m_listener.OpenSuiteProgramPage(*tile->item.program);
}

void SuiteProgramList::OnLButtonUp(int x, int y)
{
    const Tile* pressed = std::exchange(m_pressed, nullptr);
    Invalidate();
    if (pressed && HitTest(x, y).tile)
        m_listener.StartSuiteProgram(pressed->item);
}

void SuiteProgramList::OnRButtonDown(int x, int y)
{
    if (const Spot spot = HitTest(x, y); spot.onButton)
        m_listener.ShowContextMenu(spot.tile->item);
}

} // namespace tolvane
