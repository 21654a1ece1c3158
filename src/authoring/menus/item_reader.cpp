/*
 * Turns a template's text and button elements into menu items placed in canvas pixels, and serves
 * the pictures, backgrounds and fonts that they use from caches. MenuItemReader takes an element's
 * label first, then its geometry, then its picture, since each step uses what the one before has
 * set. Buttons stack through runningY, which carries the next free line from one item, and from
 * one call, to the next. TemplateFiles remembers failures as well as successes, so an unusable
 * file is reported once. Problems are only recorded there: reading goes on, and GetProblem and
 * TakeNotes give them out afterwards.
 */
#include "authoring/menus/item_reader.h"

#include "base/file_system.h"
#include "image/buffer/scale.h"
#include "image/codecs/image_file.h"

namespace tolvane {
namespace {

// Not quite 4/3: templates are drawn to the pixels that this gives.
constexpr double kWidening = 1.333333;

// One row for each canvas width. Positions, heights and font sizes take the factor alone, while
// widths take one of the two stretches as well.
struct CanvasScale {
    int canvasWidth = 0;
    bool widened = false; // the 4:3 design is spread over 16:9
    double factor = 1;
    double narrowStretch = 1; // of widths, beside the factor
    double wideStretch = 1;
};

constexpr int kBluRayCanvasWidth = 1920;
// A factor of 1 leaves widths and font sizes as the template has them, so in the row for 853 the
// stretches count only in the centring of x.
constexpr CanvasScale kCanvasScales[] = {
    {768, false, 1.2, 1, 1.2},
    {853, true, 1, 1, kWidening},
    {1024, true, 1.2, 1, 1.2},
    {1440, false, 2.25, 1, 1},
    {kBluRayCanvasWidth, true, 2.25, kWidening, 1},
};

// Added before scaling: a height of 30 at a factor of 2.25 becomes (30 + 10) * 2.25 = 90.
constexpr int kHeightPadding = 10;
constexpr int kDefaultHeight = 50;
constexpr int kTopmostY = 2;
constexpr int kSafeMarginsPerWidth = 12;

CanvasScale FindCanvasScale(int canvasWidth)
{
    for (const CanvasScale& scale : kCanvasScales) {
        if (scale.canvasWidth == canvasWidth)
            return scale;
    }
    // A width that is not in the table gets a factor of 1 and no widening, so template pixels
    // serve as canvas pixels.
    return {};
}

// Far beyond any canvas, and small enough that no scaling or stacking overflows.
int ParseLength(std::string_view text)
{
    constexpr int kLimit = 4096;
    return std::clamp(ParseInt(text), -kLimit, kLimit);
}

// Keeps an absent element apart from a 0: without a width an item runs to the canvas's right edge,
// and without a height it takes the default.
std::optional<int> ReadLength(const LXmlNode& element, std::string_view name)
{
    const LXmlNode* child = element.FindChild(name);
    return child ? std::optional(ParseLength(child->GetText())) : std::nullopt;
}

bool ReadFlag(const LXmlNode& element, std::string_view attribute)
{
    return EqualsNoCase(element.GetAttribute(attribute), "true");
}

TextPlacement ReadPlacement(const LXmlNode& label)
{
    constexpr std::pair<std::string_view, TextPlacement> kWords[] = {
        {"top", TextPlacement::Top},
        {"bottom", TextPlacement::Bottom},
        {"left", TextPlacement::Left},
        {"right", TextPlacement::Right},
    };
    for (const auto& [word, placement] : kWords) {
        if (EqualsNoCase(label.GetAttribute("align"), word))
            return placement;
    }
    return TextPlacement::Centre;
}

MenuCommand ReadCommand(const LXmlNode& command, int defaultTitle)
{
    // Stays text until the kind of command is known, because a menu command may name "root" in
    // place of a number.
    const std::string title = command.GetAttribute("title", IntToString(defaultTitle));
    const int page = ParseInt(command.GetAttribute("menu"));
    MenuCommand target;
    if (EqualsNoCase(Trim(command.GetText()), "play"))
        target.SetPlay(ParseInt(title), ParseInt(command.GetAttribute("chapter", "1")));
    else if (EqualsNoCase(title, "root"))
        target.SetRootMenu(page);
    else
        target.SetTitleMenu(ParseInt(title), page);
    return target;
}

int DigitValue(char c)
{
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : c - '0';
}

} // namespace

LGuiColor ParseTemplateColor(std::string_view text)
{
    constexpr size_t kDigits = 6;
    std::string digits;
    // An "x" drops what came before it, so "0xFF8000" leaves "FF8000", which gives 255, 128, 0.
    // Anything after six digits is ignored.
    for (size_t i = 0; i < text.size() && digits.size() < kDigits; ++i) {
        if (text[i] == 'x' || text[i] == 'X')
            digits.clear();
        else
            digits += text[i];
    }
    // Zeros go on the right, so "80" is read as "800000", and an empty text gives black.
    digits.resize(kDigits, '0');
    const auto component = [&](size_t at) { return uint8_t(16 * DigitValue(digits[at]) + DigitValue(digits[at + 1])); };
    return {component(0), component(2), component(4)};
}

DvdMenuItem MenuItemReader::ReadTextItem(const LXmlNode& element, std::string_view defaultText)
{
    DvdMenuItem item;
    ReadItem(element, item, defaultText, true, Position::Own);

    // Televisions cut the edges of the picture off, so a text across the whole page must not be pushed against them.
    const bool atSide = item.placement == TextPlacement::Left || item.placement == TextPlacement::Right;
    if (atSide && item.x == 0 && item.width == m_canvasWidth) {
        // The margin is a twelfth of the canvas on each side: at 768, x becomes 64 and the width
        // 768 - 128 = 640.
        item.x = m_canvasWidth / kSafeMarginsPerWidth;
        item.width -= 2 * item.x;
    }
    return item;
}

size_t MenuItemReader::ReadButtons(const LXmlNode& parent, DvdMenuPgc& page, int title, std::string_view defaultText,
                                   bool first, size_t most)
{
    const std::vector<const LXmlNode*> elements = parent.Children("button");
    // Buttons already on the page count too. The comparison comes first because the unsigned
    // difference would wrap round on an overfull page. With `most` at 10, 8 on the page and 5 in
    // the parent, 2 are read and 3 are returned as left out.
    const size_t room = most > page.buttons.size() ? most - page.buttons.size() : 0;
    for (const LXmlNode* element : std::span(elements).first(std::min(room, elements.size()))) {
        DvdMenuItem& button = page.AddItem(0, 0, 0, 0);
        ReadItem(*element, button, defaultText, m_wideButtons, first ? Position::Own : Position::Running);
        if (const LXmlNode* command = element->FindChild("command"))
            button.target = ReadCommand(*command, title);
        button.selected = first || element->HasAttribute("selected");
        // The next button starts exactly where this one ends. This also holds after a leading
        // button at its own <ypos>, so the rest of the stack follows it.
        runningY = button.y + button.height;
        first = false;
    }
    const size_t count = parent.CountChildren("button");
    return count > room ? count - room : 0;
}

void MenuItemReader::ReadItem(const LXmlNode& element, DvdMenuItem& item, std::string_view defaultText, bool wide,
                              Position position)
{
    if (const LXmlNode* label = element.FindChild("label"))
        ReadLabel(*label, item, defaultText);
    // Must follow the label, whose font is scaled here, and precede the picture, which is
    // requested at the item's final size.
    ReadGeometry(element, item, wide, position);
    if (const LXmlNode* image = element.FindChild("image"); image && !image->GetAttribute("file").empty())
        item.image = m_files.GetPicture(image->GetAttribute("file"), {item.width, item.height});
}

void MenuItemReader::ReadLabel(const LXmlNode& label, DvdMenuItem& item, std::string_view defaultText)
{
    item.SetText(label.GetText().empty() ? defaultText : label.GetText());
    item.placement = ReadPlacement(label);

    item.font = m_files.GetFont(label);

    const std::string color = label.GetAttribute("fontcolor");
    // Set even without a "fontcolor", so a colour from an earlier label does not linger here. The
    // item itself then keeps the colour that it had.
    m_lastColor = ParseTemplateColor(color);
    if (!color.empty())
        item.color = m_lastColor;
}

void MenuItemReader::ReadGeometry(const LXmlNode& element, DvdMenuItem& item, bool wide, Position position) const
{
    const CanvasScale scale = FindCanvasScale(m_canvasWidth);
    const bool scaled = scale.factor != 1;
    const double stretch = wide ? scale.wideStretch : scale.narrowStretch;
    const std::optional<int> width = ReadLength(element, "width");

    if (std::optional<int> x = ReadLength(element, "xpos")) {
        if (scale.widened && width) {
            // On this canvas a narrow button's width is itself multiplied by kWidening, so it
            // fills its widened place. On the other widened canvases it is moved to the middle of
            // that place. At 1024, an <xpos> of 90 and a width of 150 give 119 + (199 - 150) / 2 =
            // 143, which the factor of 1.2 makes 171.
            const bool fillsWidening = m_canvasWidth == kBluRayCanvasWidth && !wide;
            const int centring = fillsWidening ? 0 : (int(*width * kWidening * stretch) - *width) / 2;
            x = int(*x * kWidening) + centring;
        }
        item.x = int(*x * scale.factor);
    }
    // Needs the final x, from which an item without a width reaches to the right edge.
    if (width)
        item.width = scaled ? int(stretch * (*width * scale.factor)) : *width;
    else
        item.width = m_canvasWidth - item.x;

    const std::optional<int> y = position == Position::Own ? ReadLength(element, "ypos") : std::nullopt;
    // The running y is in canvas pixels already, so only a <ypos> is scaled. An item without one
    // is stacked as well.
    item.y = std::max(y ? int(*y * scale.factor) : runningY, kTopmostY);

    const std::optional<int> height = ReadLength(element, "height");
    item.height = int((height ? *height + kHeightPadding : kDefaultHeight) * scale.factor);

    if (scaled)
        item.font.SetSize(int(item.font.GetSizePixels() * scale.factor));
}

std::shared_ptr<const LImageBuffer> TemplateFiles::GetPicture(std::string_view file, LSize drawn)
{
    const auto [entry, isNew] = m_pictures.try_emplace(PictureKey{std::string(file), drawn.width, drawn.height});
    // The name is entered as unusable before the file is tried and is taken out on success. If it
    // is still there when another size is asked for, the file has failed before: the new entry
    // stays null, with no second read or note.
    if (!isNew || !m_unusablePictures.insert(std::string(file)).second)
        return entry->second;
    const std::string path = m_source.FindFile(file);
    LImageBuffer read;
    LSilentTaskContext task;
    ImageLoadRequest request{path};
    if (IsTemplateFileSized(path) && LoadImageFromFile(task, read, request) == TaskResult::Done) {
        // A button shows a photograph in a few hundred pixels: only those are kept, for as long as its pages are.
        const LSize kept{std::clamp(drawn.width, 1, read.GetWidth()), std::clamp(drawn.height, 1, read.GetHeight())};
        auto picture = std::make_shared<LImageBuffer>();
        // Each side is limited by itself and never enlarged: drawn at 300 x 200, a 4000 x 3000
        // picture is reduced to that, and one of 100 x 80 is moved over unchanged. The lower limit
        // of 1 covers an item whose width came out as 0 or less.
        if (kept == read.GetSize())
            *picture = std::move(read);
        else if (!ResizeImage(read, *picture, kept.width, kept.height, false, ResizeFilter::Linear))
            Fail(FormatString("its picture %s is too large to hold in memory",
                              EscapeName(m_source.NameUnusableFile(file, path))));
        entry->second = std::move(picture);
        m_unusablePictures.erase(std::string(file));
    } else if (request.tooLarge) {
        // Not damage: the menu would be made without a picture that its maker sees in it.
        Fail(FormatString("its picture %s is too large to hold in memory",
                          EscapeName(m_source.NameUnusableFile(file, path))));
    } else {
        const std::string named = m_source.NameUnusableFile(file, path);
        Note(FormatString("The picture %s of the menu template %s, so its items are drawn without it.",
                          EscapeName(named), DescribeUnreadablePicture(named)));
    }
    return entry->second;
}

std::shared_ptr<const MenuBackground> TemplateFiles::GetBackground(std::string_view file)
{
    const std::string path = m_source.FindBackgroundFile(file);
    // Keyed by the path found, so different names for one file share an entry. A failed opening
    // leaves a null that is not tried again.
    const auto [entry, isNew] = m_backgrounds.try_emplace(path);
    bool tooLarge = false;
    if (isNew && IsTemplateFileSized(path))
        entry->second = MenuBackground::Open(path, &tooLarge);
    if (tooLarge)
        Fail(FormatString("its background %s is too large to hold in memory",
                          EscapeName(m_source.NameUnusableBackground(file))));
    return entry->second;
}

LGuiFont TemplateFiles::GetFont(const LXmlNode& label)
{
    std::string file;
    if (const std::string named = label.GetAttribute("fontfile"); !named.empty()) {
        file = m_source.FindFile(named);
        if (const auto [entry, isNew] = m_fontFiles.try_emplace(file); isNew) {
            // A false result is kept too, so later labels with this file neither register it again
            // nor repeat the note.
            entry->second = IsTemplateFileSized(file) && LGuiFont::RegisterFontFile(file);
            if (!entry->second) {
                const std::string unusable = m_source.NameUnusableFile(named, file);
                const std::string problem = DescribeUnsizedTemplateFile(unusable);
                Note(FormatString("The font file %s of the menu template %s, so its labels are drawn in another font.",
                                  EscapeName(unusable), problem.empty() ? "holds no font that can be read" : problem));
            }
        }
    }
    const std::string family = label.GetAttribute("fontname");
    const FontStyle style{ReadFlag(label, "bold"), ReadFlag(label, "italic"), ReadFlag(label, "underline")};
    const int size = ParseLength(label.GetAttribute("fontsize", "32"));
    // The file is part of the key, so labels that agree in family, size and style but name
    // different font files get separate entries. The size is the template's, as scaling to the
    // canvas comes later, in ReadGeometry.
    const auto [entry, isNew] =
        m_fonts.try_emplace(FontKey{file, family, size, style.bold, style.italic, style.underline});
    if (isNew)
        entry->second = LGuiFont::Create(size, style, family.empty() ? "Arial" : family);
    return entry->second;
}

void TemplateFiles::CheckIcon()
{
    const LXmlNode* icon = m_source.GetRoot().FindChild("icon");
    if (!icon || icon->GetText().empty())
        return;
    const std::string path = m_source.FindFile(icon->GetText());
    // Only the file's size and type are checked here; the icon is not decoded.
    if (!IsTemplateFileSized(path) || !IsImageFile(path)) {
        const std::string named = m_source.NameUnusableFile(icon->GetText(), path);
        Note(FormatString("The icon %s of the menu template %s.", EscapeName(named), DescribeUnreadablePicture(named)));
    }
}

void TemplateFiles::Fail(std::string problem)
{
    if (!m_problem)
        m_problem = std::move(problem);
}

void TemplateFiles::Note(std::string note)
{
    constexpr size_t kMostSaid = 20;
    if (m_notes.size() < kMostSaid)
        m_notes.push_back(std::move(note));
    else
        ++m_unsaid;
}

LStringList TemplateFiles::TakeNotes()
{
    // After 25 notes the list holds the first 20 and a line that counts the other 5.
    if (m_unsaid > 0)
        m_notes.push_back(FormatString("The menu template has %d more problems of these kinds.", m_unsaid));
    m_unsaid = 0;
    // Leaves both the list and the count empty, so a later call does not repeat these notes.
    return std::exchange(m_notes, {});
}

} // namespace tolvane
