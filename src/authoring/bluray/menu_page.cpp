/*
 * Draws a menu page in pieces and saves them as JPEG pictures, with text files that say where each
 * piece belongs. Each writer first draws the page's background with some of its items; button
 * pictures are then cut out of that page, so that they carry their own surroundings and cover the
 * background without a visible edge. Positions are written as plain numbers, one to a line, in
 * page pixels.
 */
#include "authoring/bluray/menu_page.h"

#include "base/file.h"
#include "base/path.h"
#include "gui/paint/image_paint_context.h"
#include "image/buffer/blit.h"
#include "image/buffer/greyscale.h"
#include "image/codecs/image_file.h"

namespace tolvane {
namespace {

// Goes into "titlepos.txt" in place of the size that the button's own font has.
constexpr int kTitleFontSize = 60;
constexpr int kJpegQuality = 95; // a player keeps the application and all its pictures in 4 MB

bool SavePicture(const LImageBuffer& picture, const std::string& folder, std::string_view title)
{
    ImageEncodeOptions options;
    options.jpegQuality = kJpegQuality;
    return SaveImageFile(picture, PathCombine(folder, title, ".jpg"), options);
}

// The button on its piece of the page.
LImageBuffer CutButton(const LImageBuffer& page, const DvdMenuItem& button)
{
    // No piece is made larger than the page, whatever size the button has.
    LImageBuffer cut(page.GetPixelFormat(), std::min(button.width, BluRayMenuPage::kWidth),
                     std::min(button.height, BluRayMenuPage::kHeight));
    if (!cut.IsValid())
        return cut;
    // Where a button reaches beyond the page there is nothing to copy, and the piece stays black.
    cut.FillBlack();
    BlitImageSimple(page, cut, {-button.x, -button.y}, page.GetBounds());

    {
        LImagePaintContext context(cut);
        // The same shift as for the copied background: a button at 100, 200 draws in page
        // coordinates, and its corner lands at 0, 0 of the piece.
        context.Translate(float(-button.x), float(-button.y));
        button.Draw(context);
    }
    return cut;
}

bool SaveBothStates(const LImageBuffer& normal, const std::string& folder, const std::string& title)
{
    LSilentTaskContext task;
    LImageBuffer selected;
    // The normal state keeps its colours, and the selected one is a grey copy of it.
    return MakeGreyscaleImage(selected, normal, task) == TaskResult::Done &&
           SavePicture(normal, folder, title + "_normal") && SavePicture(selected, folder, title + "_selected");
}

std::string FormatPosition(const DvdMenuItem& button)
{
    return FormatString("%d\n%d\n", button.x, button.y);
}

// Where the first row is, the gap between rows, and the family, size and colour of their text.
std::string FormatTitleLayout(const std::vector<DvdMenuItem>& rows)
{
    const DvdMenuItem& first = rows.front();
    // The space between two rows, without their height: rows 60 high at y 300 and 380 give 20. A
    // single row gives 0. The caller makes sure that there is a first row.
    const int gap = rows.size() > 1 ? rows[1].y - first.y - rows[1].height : 0;
    return FormatPosition(first) + FormatString("%d\n%s\n%d\n%02x%02x%02x\n", gap, first.font.GetFamilyName(),
                                                kTitleFontSize, first.color.red, first.color.green, first.color.blue);
}

} // namespace

void BluRayMenuPage::Render(LImageBuffer& target, const std::string& /*settingsSection*/) const
{
    static_cast<void>(RenderPage(target, kWidth, kHeight));
}

LImageBuffer BluRayMenuPage::RenderBackgroundWith(const ItemList& items, std::optional<std::string>& problem) const
{
    LImageBuffer picture;
    // Overwrites `problem` on every call, also with nothing when the drawing succeeds. The items
    // are drawn in either case, so a caller has to look at `problem` before it uses the picture.
    problem = RenderBackground(picture, kWidth, kHeight);
    {
        LImagePaintContext context(picture);
        for (const DvdMenuItem& item : items)
            item.Draw(context);
    }
    return picture;
}

bool BluRayMenuPage::WriteBackground(const std::string& folder, std::optional<std::string>& problem) const
{
    const LImageBuffer background = RenderBackgroundWith(titleItems, problem);
    return !problem && SavePicture(background, folder, "Background");
}

bool BluRayMenuPage::WriteSimplePlayButton(const std::string& folder, std::optional<std::string>& problem) const
{
    // The application has room for one picture, which it shows at the last position.
    std::string positions;
    for (const DvdMenuItem& button : buttons)
        positions += FormatPosition(button);
    // The last button is cut out below, so there has to be one.
    if (buttons.empty())
        return false;
    const LImageBuffer page = RenderBackgroundWith(textItems, problem);
    return !problem && SavePicture(CutButton(page, buttons.back()), folder, "PlayButton") &&
           WriteWholeFile(PathCombine(folder, "position.txt"), positions);
}

bool BluRayMenuPage::WriteTitleButtons(const std::string& folder, std::optional<std::string>& problem) const
{
    const LImageBuffer page = RenderBackgroundWith(textItems, problem);
    if (problem)
        return false;
    std::vector<DvdMenuItem> rows;
    for (const DvdMenuItem& button : buttons) {
        // Jumps to other menu pages are not titles. They take no number either, so the pictures
        // count on without a gap: two titles and a jump give Button0 and Button1.
        if (button.target.IsTitleMenuJump())
            continue;
        // A copy, so that clearing the text leaves the page's own button as it was.
        DvdMenuItem& row = rows.emplace_back(button);
        row.SetText({}); // the application writes the names of whichever page it shows
        if (!SaveBothStates(CutButton(page, row), folder, FormatString("Button%d", rows.size() - 1)))
            return false;
    }
    return !rows.empty() && WriteWholeFile(PathCombine(folder, "titlepos.txt"), FormatTitleLayout(rows));
}

bool BluRayMenuPage::WritePagingButtons(const std::string& folder, std::string& positions,
                                        std::optional<std::string>& problem) const
{
    const LImageBuffer page = RenderBackgroundWith(textItems, problem);
    if (problem)
        return false;
    for (const DvdMenuItem& button : buttons) {
        if (button.linkKind == MenuLinkKind::None)
            continue;
        // Added in the order of the page's buttons, after what earlier pages have put there. The
        // picture names are fixed, so a second page with the same kind of button would replace the
        // first one's pictures.
        positions += FormatPosition(button);
        const bool isNext = button.linkKind == MenuLinkKind::NextPage;
        if (!SaveBothStates(CutButton(page, button), folder, isNext ? "Next" : "Previous"))
            return false;
    }
    return true;
}

} // namespace tolvane
