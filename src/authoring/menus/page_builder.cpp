#include "authoring/menus/page_builder.h"

#include "authoring/bluray/menu_page.h"
#include "authoring/dvd/highlight.h"
#include "authoring/dvd/picture_format.h"
#include "authoring/menus/item_reader.h"
#include "authoring/menus/template_editing.h"
#include "video/output/video_output_settings.h"

namespace tolvane {
namespace {

constexpr std::string_view kNextText = "Next";
constexpr std::string_view kPreviousText = "Previous";
constexpr size_t kCaptionCount = size_t(MenuCaption::Subtitle) + 1;

bool DrawsSomething(const DvdMenuItem& item)
{
    return !item.GetText().empty() || (item.image && item.image->IsValid());
}

struct Canvas {
    int width = 0;
    bool wideButtons = false;
    int pagingButtonHeight = 0;
    int pagingFontSize = 0;
};

Canvas ChooseCanvas(const LMovieManager& manager, bool wide)
{
    if (!manager.IsBluRay())
        return {DvdPictureFormat::Load(manager.settingsSection).GetCanvasWidth(), false, 50,
                DvdMenuItem::kDefaultFontSize};
    const LVideoOutputSettings settings(ContainerType::M2ts, manager.settingsSection);
    return {BluRayMenuPage::kWidth, wide || settings.m2ts.wideScreen, 100, 64};
}

// A DVD player offers only so many buttons on a page, the two that turn pages among them. Rows beyond those would be
// left out, and so would the titles on later pages.
int CountRowsThatFitDvdPage(const LXmlNode& menu)
{
    const LXmlNode* row = menu.FindChild("title");
    const auto rowButtons = int(row ? std::max<size_t>(row->CountChildren("button"), 1) : 1);
    const int room = int(kMaxMenuButtons) - int(menu.CountChildren("button")) - 2;
    return std::max(room / rowButtons, 1);
}

std::string NameMenu(int ownerTitle)
{
    return ownerTitle == 0 ? std::string("the main menu") : FormatString("the menu of title %d", ownerTitle);
}

// The pages of one <menu> element.
class MenuBuilder {
public:
    MenuBuilder(TemplateFiles& files, const MenuTemplate& source, const LXmlNode& menu, LMovieManager& manager,
                const Canvas& canvas)
        : m_files(files), m_source(source), m_menu(menu), m_manager(manager), m_canvas(canvas),
          m_reader(files, canvas.width, canvas.wideButtons)
    {
        if (const std::string owner = menu.GetAttribute("title", "root"); !EqualsNoCase(owner, "root"))
            m_ownerTitle = std::max(ParseInt(owner), 1);
        if (source.GetMenuType() == MenuType::TitleList)
            m_titlesPerPage = ReadTitlesPerPage(menu);
        if (!manager.IsBluRay())
            m_titlesPerPage = std::min(m_titlesPerPage, CountRowsThatFitDvdPage(menu));
    }

    int GetOwnerTitle() const { return m_ownerTitle; }
    bool HasPages() const { return m_hasPages; }
    // Those that the menu had no room for.
    int GetPagesLeftOut() const { return m_pagesLeftOut; }

    TemplateOutcome Build()
    {
        if (m_ownerTitle > m_manager.GetTitleCount())
            return {};
        DvdTitlePgc& owner = m_ownerTitle ? m_manager.GetTitle(m_ownerTitle) : m_manager.GetMenuTitleSet();
        const int pageCount = std::max(m_manager.GetTitleCount() - 1, 0) / m_titlesPerPage + 1;
        // A <menu> whose pages do not all fit is left out whole, before its background is read: its pages lead to
        // one another.
        if (owner.menuPages.size() + size_t(pageCount) > kMaxMenuPages) {
            m_pagesLeftOut = pageCount;
            return {};
        }
        DvdMenuPgc& firstPage = owner.AddMenu();
        if (TemplateOutcome background = SetBackground(firstPage); !background)
            return background;
        m_hasPages = true;
        m_pageOffset = int(owner.menuPages.size()) - 1;
        FillPage(firstPage, 1);
        for (int number = 2; number <= pageCount; ++number) {
            DvdMenuPgc& page = owner.AddMenu();
            page.ShareBackgroundOf(firstPage);
            FillPage(page, number);
        }
        return {};
    }

private:
    // Its size is known before the picture is read.
    TemplateOutcome SetBackground(DvdMenuPgc& page) const
    {
        const LXmlNode* background = m_menu.FindChild("background");
        if (!background)
            return {};
        const std::string file = background->GetAttribute("file");
        if (file.empty())
            return TemplateOutcome::Failure("one of its menus names no background picture");
        std::shared_ptr<const MenuBackground> picture = m_files.GetBackground(file);
        if (!picture)
            return TemplateOutcome::Failure(m_source.DescribeUnusableBackground(file));
        page.SetBackground(std::move(picture), ReadBackgroundMode(*background));
        return {};
    }

    // Buttons that a player could not offer are not read at all: a template can name a great many.
    void FillPage(DvdMenuPgc& page, int number)
    {
        for (const LXmlNode& text : m_menu.children) {
            if (text.name != "text")
                continue;
            DvdMenuItem item = m_reader.ReadTextItem(text, {});
            m_reader.runningY = item.y + item.height;
            // The first texts are the captions that the user gives words to; past them, one that draws nothing only
            // moves what follows down, and a template may repeat it any number of times.
            if (page.titleItems.size() < kCaptionCount || DrawsSomething(item)) {
                page.textItems.push_back(item);
                page.titleItems.push_back(std::move(item));
            }
        }
        const LXmlNode* row = m_menu.FindChild("title");
        const int first = (number - 1) * m_titlesPerPage + 1;
        const int last = std::min(number * m_titlesPerPage, m_manager.GetTitleCount());
        const size_t pagingButtons = size_t(row && last < m_manager.GetTitleCount()) + size_t(number > 1);
        // On a DVD the rows are buttons of the page too: a row of this page keeps room for one.
        const size_t rowRoom = size_t(row && last >= first && !m_manager.IsBluRay());
        size_t leftOut = m_reader.ReadButtons(m_menu, page, 1, {}, true, kMaxMenuButtons - pagingButtons - rowRoom);

        if (row) {
            for (int title = first; title <= last; ++title)
                leftOut += AddTitleRow(page, *row, title, title == first, kMaxMenuButtons - pagingButtons);
            if (last < m_manager.GetTitleCount())
                AddPagingButton(page, MenuLinkKind::NextPage, number + 1);
        }
        if (number > 1)
            AddPagingButton(page, MenuLinkKind::PreviousPage, number - 1);
        if (leftOut > 0)
            m_files.Note(FormatString(
                "Page %d of %s would have %d buttons, and a page offers at most %d, so %s left "
                "out.",
                m_pageOffset + number, NameMenu(m_ownerTitle), page.buttons.size() + leftOut, kMaxMenuButtons,
                leftOut == 1 ? std::string("the last one is") : FormatString("the last %d are", leftOut)));
    }

    // Returns how many buttons were left out.
    size_t AddTitleRow(DvdMenuPgc& page, const LXmlNode& row, int title, bool first, size_t most)
    {
        const int top = m_reader.runningY;
        const std::string& name = m_manager.GetTitle(title).GetName();
        // A Blu-ray's player draws the rows itself, from those of the first page.
        const size_t leftOut =
            m_reader.ReadButtons(row, page, title, name.empty() ? m_manager.discLabel : name, first,
                                 m_manager.IsBluRay() ? page.buttons.size() + kMaxMenuButtons : most);

        for (const LXmlNode& text : row.children) {
            if (text.name != "text")
                continue;
            const int bottom = std::exchange(m_reader.runningY, top);
            DvdMenuItem item = m_reader.ReadTextItem(text, name);
            m_reader.runningY = std::max(top + item.height, bottom);
            if (DrawsSomething(item))
                page.textItems.push_back(std::move(item));
        }
        return leftOut;
    }

    void AddPagingButton(DvdMenuPgc& page, MenuLinkKind kind, int targetPage) const
    {
        const LGuiFont measure = LGuiFont::Create(m_canvas.pagingButtonHeight);
        const int width =
            std::max(measure.MeasureTextBlock(kNextText).width, measure.MeasureTextBlock(kPreviousText).width);
        const bool isNext = kind == MenuLinkKind::NextPage;
        const int centre = (isNext ? 3 : 1) * m_canvas.width / 4;

        DvdMenuItem& button = page.AddItem(centre - width / 2, m_reader.runningY, width, m_canvas.pagingButtonHeight,
                                           isNext ? kNextText : kPreviousText);
        button.font.SetSize(m_canvas.pagingFontSize);
        button.color = m_reader.GetLastColor();
        button.linkKind = kind;
        // On a root page, a jump into a title's menu stays among the root pages.
        button.target.SetTitleMenu(std::max(m_ownerTitle, 1), targetPage);
    }

    TemplateFiles& m_files;
    const MenuTemplate& m_source;
    const LXmlNode& m_menu;
    LMovieManager& m_manager;
    const Canvas& m_canvas;
    MenuItemReader m_reader;
    int m_ownerTitle = 0; // 0 for the root
    bool m_hasPages = false;
    int m_pageOffset = 0; // the pages of the owner before these
    int m_pagesLeftOut = 0;
    int m_titlesPerPage = LMovieManager::kMaxTitles;
};

} // namespace

TemplateOutcome BuildMenuPages(const MenuTemplate& source, LMovieManager& manager, bool wide)
{
    // The disc starts at the main menu, or where there is none, at the first menu of the template.
    const Canvas canvas = ChooseCanvas(manager, wide);
    TemplateFiles files(source);
    files.CheckIcon();
    std::optional<int> startTitle;
    std::map<int, int> pagesLeftOut; // by the title whose menu they are of, 0 for the main menu
    TemplateOutcome outcome;
    for (const LXmlNode* menu : source.GetRoot().Children("menu")) {
        MenuBuilder builder(files, source, *menu, manager, canvas);
        if (TemplateOutcome built = builder.Build(); !built || files.GetProblem()) {
            outcome.SetProblem(files.GetProblem() ? *files.GetProblem() : built.GetProblem());
            break;
        }
        if (builder.GetPagesLeftOut() > 0)
            pagesLeftOut[builder.GetOwnerTitle()] += builder.GetPagesLeftOut();
        if (builder.HasPages() && (!startTitle || builder.GetOwnerTitle() == 0))
            startTitle = builder.GetOwnerTitle();
    }
    // Past what all the disc's menus can hold, a menu is not even read, so whose it would have been is not known.
    if (const auto past = source.GetRoot().Omitted().find("menu"); past != source.GetRoot().Omitted().end())
        files.Note(FormatString("The menu template has %d menus more than the %d that the menus of a disc can hold, "
                                "so they are left out.",
                                past->second, source.GetRoot().Children("menu").size()));
    for (const auto& [title, count] : pagesLeftOut)
        files.Note(FormatString("The menu template gives %s %d %s more than the %d that a menu has at most, so %s left "
                                "out.",
                                NameMenu(title), count, count == 1 ? "page" : "pages", kMaxMenuPages,
                                count == 1 ? "it is" : "they are"));
    outcome.AddNotes(files.TakeNotes());
    if (!outcome)
        return outcome;
    if (startTitle == 0)
        manager.startAction.SetRootMenu(1);
    else if (startTitle)
        manager.startAction.SetTitleMenu(*startTitle, 1);
    return outcome;
}

int ReadTitlesPerPage(const LXmlNode& menu)
{
    return std::clamp(ParseInt(menu.GetAttribute("maxitems", "5")), 1, LMovieManager::kMaxTitles);
}

} // namespace tolvane
