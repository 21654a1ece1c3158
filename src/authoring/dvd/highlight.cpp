#include "authoring/dvd/highlight.h"

#include "video/output/dvd/subpicture.h"

namespace tolvane::dvd {
namespace {

enum class OverlayPixel : uint8_t { Background = 0, Interior = 1, Frame = 2 };

constexpr int kFrameThickness = 2;

// The palette entries, then the opacities, of the overlay's values 0 to 3. A selected button is tinted blue in a green
// frame, and one that is activated green in a blue frame.
constexpr uint32_t kSelectionColors = 0x1023'04F0;
constexpr uint32_t kActionColors = 0x3201'04F0;
constexpr uint32_t kForever = 0xFFFF'FFFF;

constexpr size_t kButtonBytes = 18;

// How the player shows the picture.
enum class View { Full, Letterbox };

std::vector<View> GetViews(const DvdMenuPgc& page, const DvdPictureFormat& format)
{
    return HasLetterboxHighlight(page, format) ? std::vector{View::Full, View::Letterbox} : std::vector{View::Full};
}

// The number of button groups, and for each the ways of showing 16:9 that it serves.
uint16_t GetButtonGroups(const DvdMenuPgc& page, const DvdPictureFormat& format)
{
    constexpr uint16_t kWide = 1, kLetterbox = 2;
    if (HasLetterboxHighlight(page, format))
        return 2 << 12 | kWide << 8 | kLetterbox << 4;
    return 1 << 12 | (format.wideScreen ? kWide | kLetterbox : 0) << 8;
}

// In pixels of the encoded picture, inside it and never empty.
LRectangle GetFullButtonArea(const DvdMenuItem& button, const DvdPictureFormat& format)
{
    const auto scaled = [&](int64_t x) { return x * DvdPictureFormat::kWidth / format.GetCanvasWidth(); };
    const auto clamped = [](int64_t value, int low, int high) { return int(std::clamp<int64_t>(value, low, high)); };
    const int left = clamped(scaled(button.x), 0, DvdPictureFormat::kWidth - 1);
    const int top = clamped(button.y, DvdPictureFormat::kFirstButtonLine, format.GetHeight() - 1);
    return {left, top, clamped(scaled(button.x) + scaled(button.width), left + 1, DvdPictureFormat::kWidth),
            clamped(int64_t{button.y} + button.height, top + 1, format.GetHeight())};
}

LRectangle GetButtonArea(const DvdMenuItem& button, const DvdPictureFormat& format, View view)
{
    const LRectangle area = GetFullButtonArea(button, format);
    if (view == View::Full)
        return area;
    const auto shrunk = [&](int y) { return format.GetHeight() / 8 + y * 3 / 4; };
    return {area.left, shrunk(area.top), area.right, std::max(shrunk(area.bottom), shrunk(area.top) + 1)};
}

void FillArea(LImageBuffer& overlay, const LRectangle& area, OverlayPixel value)
{
    if (area.IsEmpty())
        return;
    for (int y = area.top; y < area.bottom; ++y)
        std::fill_n(overlay.Row(y) + area.left, area.Width(), uint8_t(value));
}

void WriteButton(ByteWriter& out, const LRectangle& area, size_t previous, size_t next, const VmCommand& command)
{
    constexpr uint32_t kColorGroup1 = 1 << 22;
    out.U24Be(kColorGroup1 | uint32_t(area.left << 12 | (area.right - 1)));
    out.U24Be(uint32_t(area.top << 12 | (area.bottom - 1)));
    for (const size_t neighbour : {previous, next, previous, next}) // up, down, left, right
        out.U8(neighbour + 1);
    out.Bytes(command);
}

LByteBuffer RenderOverlay(const DvdMenuPgc& page, const DvdPictureFormat& format, View view)
{
    LImageBuffer overlay(ImagePixelFormat::Index8, DvdPictureFormat::kWidth, format.GetHeight());
    if (!overlay.IsValid())
        return {};
    FillArea(overlay, overlay.GetBounds(), OverlayPixel::Background);
    LRectangle used;
    for (size_t i = 0; i < GetButtonCount(page); ++i) {
        const LRectangle area = GetButtonArea(page.buttons[i], format, view);
        FillArea(overlay, area, OverlayPixel::Frame);
        FillArea(overlay, area.Inflated(-kFrameThickness, -kFrameThickness), OverlayPixel::Interior);
        used = used.United(area);
    }
    return EncodeSubpictureUnit(overlay, {0, used.top, overlay.GetWidth(), used.bottom});
}

} // namespace

bool HasLetterboxHighlight(const DvdMenuPgc& page, const DvdPictureFormat& format)
{
    return format.wideScreen && page.buttons.size() <= kMaxButtons / 2;
}

std::vector<LByteBuffer> RenderMenuSubpictures(const DvdMenuPgc& page, const DvdPictureFormat& format)
{
    std::vector<LByteBuffer> units;
    if (page.buttons.empty())
        return units;
    for (const View view : GetViews(page, format))
        units.push_back(RenderOverlay(page, format, view));
    return units;
}

void WriteHighlightInformation(ByteWriter& out, const MenuChain& chain, int64_t startTime,
                               const DvdPictureFormat& format)
{
    const size_t count = GetButtonCount(*chain.page);
    if (count == 0)
        return;

    out.U16Be(1); // new information
    out.U32Be(uint64_t(startTime));
    out.U32Be(kForever); // the end of the highlight
    out.U32Be(kForever); // and of choosing
    out.U16Be(GetButtonGroups(*chain.page, format));
    out.U8(0); // number keys count from the first button
    out.U8(count);
    out.U8(count); // all of which they can choose
    out.Zeros(3);  // no button is forced

    out.U32Be(kSelectionColors);
    out.U32Be(kActionColors);
    out.Zeros(16); // colour groups 2 and 3

    // The groups share the table of buttons equally. The arrow keys go round the buttons in their order on the page,
    // in which Next comes before Previous.
    const std::vector<View> views = GetViews(*chain.page, format);
    for (const View view : views) {
        for (size_t i = 0; i < count; ++i) {
            WriteButton(out, GetButtonArea(chain.page->buttons[i], format, view), (i + count - 1) % count,
                        (i + 1) % count, chain.buttonCommands[i]);
        }
        out.Zeros((kMaxButtons / views.size() - count) * kButtonBytes);
    }
}

} // namespace tolvane::dvd
