#include "app/services/suite_dialog.h"

#include "base/product.h"
#include "base/quiet_task_context.h"
#include "base/settings.h"
#include "gui/core/menu.h"
#include "gui/core/progress_window.h"
#include "gui/core/toolkit.h"
#include "services/servers.h"
#include "services/usage/web_links.h"

namespace tolvane {
namespace {

constexpr TextSetting kSelectedTab{"Settings", "SelectedTab", "Audio"};

enum Command { kCommandLaunch = 1001, kCommandTabChanged = 5012 };

constexpr int kWidth = CharsWide(85);
constexpr int kMargin = kControlGap;
constexpr int kIconSize = kLineHeight;
constexpr int kBesideIcon = kIconSize + 2 * kMargin;

} // namespace

void LClickRegionHandler::AddRegion(LWindow& window, int id, int command, std::string_view toolTip)
{
    m_window = WindowRef(window);
    m_command = command;
    AttachToView(window.GetControlHandle(id));
    SetViewCursor(window.GetControlHandle(id), CursorShape::Hand);
    window.SetControlToolTip(id, toolTip);
}

void SuiteDialog::ShowSuiteDialog(LWindow* parent)
{
    m_standalone = parent == nullptr;
    AddToSuiteCounter(m_standalone ? "oe" : "oi");
    DoModalWithSize(parent, 0, 0); // OnInit finds the size
}

void SuiteDialog::OnInit()
{
    SetTitle("Qor Software Suite");
    m_opened = GetCurrentTime();
    SetSize(kWidth, AddLinks(AddSearchRow(AddLists(kRowGap))));
    FillTabs();
    RebuildLists();
}

int SuiteDialog::AddLists(int y)
{
    constexpr int kTilesHeight = CharsHigh(16);
    constexpr int kTabsHeight = kLineHeight + 3 * kRowGap + kTilesHeight;
    constexpr int kFeaturedHeight = CharsHigh(5.3);

    AddTabViewAt(kTabs, kMargin, y, kWidth - 2 * kMargin, kTabsHeight);
    SetTabSelectionCommand(kTabs, kCommandTabChanged);
    AddScrollPaintControl(kTiles, {.verticalScroller = true},
                          {2 * kMargin, y + kLineHeight + 2 * kRowGap, kWidth - 4 * kMargin, kTilesHeight});
    m_tiles.Attach(*this, kTiles);
    y += kTabsHeight + kRowGap;

    AddScrollPaintControl(kFeatured, {}, {kMargin, y, kWidth - 2 * kMargin, kFeaturedHeight});
    m_featured.Attach(*this, kFeatured);
    return y + kFeaturedHeight + kRowGap;
}

int SuiteDialog::AddSearchRow(int y)
{
    constexpr int kButtonLeft = kWidth - kMargin - kDialogButtonWidth;
    if (!HasServer(Server::Search))
        return y;
    AddImageControl(kSearchIcon, ImageId::Search, kMargin, y, kIconSize, kIconSize);
    AddTextInput(kSearchText, {}, kBesideIcon, y, kButtonLeft - kMargin - kBesideIcon);
    SetInputPrompt(kSearchText, "Search for more software");
    AddPushButton(kSearch, "Search", kButtonLeft, y, kDialogButtonWidth, kLineHeight);
    SetDefaultButton(kSearch);
    SetDefaultControl(kSearchText);
    return y + kLineHeight + kRowGap;
}

int SuiteDialog::AddLinks(int y)
{
    constexpr PixelSize kLogoSize{CharsWide(12), 2 * (kLineHeight + kRowGap)};
    int bottom = y;
    if (HasServer(Server::WebSite)) {
        AddImageControl(kLogo, ImageId::Maker, kWidth - kMargin - kLogoSize.width, y, kLogoSize.width,
                        kLogoSize.height);
        m_logo.AddRegion(*this, kLogo, kLogo, "Click to visit our website");
        bottom = y + kLogoSize.height + kRowGap;
    }

    const auto addLink = [&](int iconId, ImageId icon, int id, std::string_view text, std::string_view toolTip) {
        AddImageControl(iconId, icon, kMargin, y + kRowGap / 2, kIconSize, kIconSize);
        AddHyperlinkURL(id, text, "", kBesideIcon, y + kRowGap / 2 + 1, GetTextWidth(text) + kMargin, kLineHeight);
        SetControlToolTip(id, toolTip);
        y += kLineHeight + kRowGap;
    };
    if (HasServer(Server::SecondWebSite)) {
        addLink(kCatalogueIcon, ImageId::MoreSoftware, kCatalogue, "See more of our software",
                "See the complete list of products made by Qor Software");
        addLink(kNewsletterIcon, ImageId::Newsletter, kNewsletter, "Subscribe to our newsletter",
                "Subscribe to our newsletter announcing new and updated products");
        bottom = y + kRowGap;
    }
    return bottom;
}

void SuiteDialog::FillTabs()
{
    const std::string wanted = m_initialTab.empty() ? kSelectedTab.Get() : m_initialTab;
    for (const std::string& label : GetSuiteTabs()) {
        const int index = GetTabCount(kTabs);
        InsertTabPage(kTabs, label, index);
        if (EqualsNoCase(label, wanted))
            SelectTab(kTabs, index);
    }
}

void SuiteDialog::RebuildLists()
{
    m_tiles.SetItems(GetSuiteTiles(GetCurrentTabLabel(), m_standalone));
    m_featured.SetItems(DrawFeaturedTasks(GetCurrentTabLabel()));
}

void SuiteDialog::OnDestroy()
{
    kSelectedTab.Set(GetCurrentTabLabel());
    AddToSuiteCounter("os", GetCurrentTime() - m_opened);
}

bool SuiteDialog::OnOK()
{
    return false; // only the close box and Escape end this dialog
}

void SuiteDialog::OnHelp()
{
    ShowHelpTopic("lqorsuitedialoglxa");
}

void SuiteDialog::OnCommand(int command, intptr_t extra)
{
    switch (command) {
    case kSearch:
        return Search();
    case kCatalogue:
        return OpenMakerWebPage("+software/index");
    case kNewsletter:
        return OpenNewsletterPage();
    case kLogo:
        return OpenMakerWebPage("index");
    case kCommandLaunch:
        return StartSuiteProgram(std::exchange(m_contextItem, {}));
    case kCommandTabChanged:
        return RebuildLists();
    default:
        LDialogWindow::OnCommand(command, extra);
    }
}

void SuiteDialog::Search()
{
    const std::string words = GetItemTextTrimmed(kSearchText);
    if (words.empty())
        return ShowBubbleTip(kSearch, "Please enter keywords to search for");
    OpenServerPage(Server::Search, FormatString("/search?q=%U&site=%U%s", words, GetServerName(Server::SecondWebSite),
                                                ParameterUnlessEmpty("email", GetMailAccount())));
}

bool SuiteDialog::Install(const ProductLinkInfo& link)
{
    const TaskResult result = LProgressWindow("Install Program").RunModal(this, [&](LTaskContext& window) {
        LQuietTaskContext task(window);
        return DownloadInstallOnDemand(task, link);
    });
    if (result == TaskResult::Failed) {
        const Server site = HasServer(Server::WebSite) ? Server::WebSite : Server::SecondWebSite;
        ErrorBox(FormatString("%s cannot launch the program required to perform the selected task. Please go to "
                              "%s/software to download it and try again.",
                              kProductTitle, GetServerName(site)),
                 kProductTitle);
    }
    m_tiles.Refresh();
    return result == TaskResult::Done;
}

void SuiteDialog::StartSuiteProgram(SuiteItem item)
{
    if (!item.program)
        return;
    const ProductLinkInfo link{.name = item.program->name, .referralTag = "su"};
    const bool installed = IsProgramInstalled(link.name);
    CountSuiteLaunch(item, GetCurrentTabLabel(), installed);
    if (installed || Install(link)) {
        LProgressWindow("Running External Application").RunModal(this, [&](LTaskContext& task) {
            return LaunchRelatedProgram(task, link);
        });
    }
}

void SuiteDialog::ShowContextMenu(SuiteItem item)
{
    m_contextItem = std::move(item);
    LMenu menu;
    menu.AddItem(kCommandLaunch, "Launch...");
    TrackPopupMenuAtMouse(menu);
}

void SuiteDialog::OpenSuiteProgramPage(const SuiteProgramRow& program)
{
    OpenProductPage(program, "/index.html?ref=qorsuite");
}

} // namespace tolvane
