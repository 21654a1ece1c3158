// A contact sheet of the program's art: every picture with its id, at 32 pixels in "art" and twice that, as a screen
// of scale 2 draws it, in "art-2x".
#include "gallery_page.h"

#include "gui/paint/control_font.h"
#include "gui/paint/gui_image.h"
#include "gui/paint/paint_control.h"

#include <algorithm>
#include <string>

namespace tolvane {
namespace {

constexpr int kSide = 32;
constexpr int kCellWidth = 60;
constexpr int kCellHeight = 56;
constexpr int kMargin = 8;

class ContactSheet : public LPaintControl {
public:
    explicit ContactSheet(int scale) : m_scale(scale) {}

    // Either sheet fits a screen 1600 pixels wide.
    static int Columns(int scale) { return scale == 1 ? 16 : 12; }
    static int Width(int scale) { return (2 * kMargin + Columns(scale) * kCellWidth) * scale; }
    static int Height(int scale)
    {
        const int rows = (static_cast<int>(std::size(kArtFiles)) + Columns(scale) - 1) / Columns(scale);
        return (2 * kMargin + rows * kCellHeight) * scale;
    }

    void Paint(LPaintContext& context) override
    {
        // The grey of a window, on which the art is seen.
        context.FillRect(LGuiColor{239, 239, 239}, GetBounds());
        context.Scale(m_scale, m_scale);
        context.SetFont(GetControlFont(nullptr));
        context.SetTextColor(LGuiColor{90, 90, 90});
        for (int index = 0; index < std::ssize(kArtFiles); ++index) {
            const ArtFile& art = kArtFiles[index];
            const int left = kMargin + index % Columns(m_scale) * kCellWidth;
            const int top = kMargin + index / Columns(m_scale) * kCellHeight;
            const LGuiImage image(art.id);
            // Pictures that are not square (backgrounds, bar pieces) keep their shape inside the square.
            const LSize size = image.GetSize();
            const int longer = std::max({size.width, size.height, 1});
            const int width = std::max(1, kSide * size.width / longer);
            const int height = std::max(1, kSide * size.height / longer);
            image.DrawScaled(context, LRectangle::FromSize(left + (kCellWidth - width) / 2, top + (kSide - height) / 2,
                                                           width, height));
            context.DrawTextInRect(std::to_string(static_cast<int>(art.id)),
                                   LRectangle::FromSize(left, top + kSide + 2, kCellWidth, 16),
                                   {.horizontal = LTextAlignment::Centre});
        }
    }

private:
    int m_scale;
};

template <int Scale>
class ArtPage : public GalleryPage {
    void OnInit() override
    {
        SetSize(ContactSheet::Width(Scale), ContactSheet::Height(Scale));
        AddPaintControl(1);
        m_sheet.Attach(*this, 1);
    }

    void ArrangeLayout(const PixelRect&) override
    {
        MoveControl(1, 0, 0, GetClientSize().width, GetClientSize().height);
    }

    ContactSheet m_sheet{Scale};
};

const RegisterGalleryPage<ArtPage<1>> g_page("art");
const RegisterGalleryPage<ArtPage<2>> g_pageAtScale2("art-2x");

} // namespace
} // namespace tolvane
