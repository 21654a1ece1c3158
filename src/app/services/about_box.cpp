/*
 * Shows a modal box with two tabs, one about the product and one with the license terms. All
 * controls of both pages are created once in OnInit; choosing a tab then resizes the window and
 * shows one set while hiding the other. The distributor's name and address come from the shared
 * settings, with fallbacks.
 */
#include "app/services/about_box.h"

#include "app/services/license_terms.h"
#include "base/format.h"
#include "base/product.h"
#include "base/shared_settings.h"
#include "gui/paint/control_font.h"
#include "services/servers.h"
#include "services/usage/web_links.h"

namespace tolvane {
namespace {

constexpr PixelSize kAboutSize{CharsWide(42.5), CharsHigh(15)};
constexpr PixelSize kTextSize{CharsWide(62.5), CharsHigh(35.3)};
// Where page content begins, below the row of tabs; both pages measure from here.
constexpr int kPageTop = CharsHigh(1.2) + 2 * kRowGap;
constexpr int kImageSize = 64;

} // namespace

std::string GetDistributorUrl()
{
    const std::string url = ReadSharedSetting("Distributor", "URL");
    if (url.empty())
        return BuildProductPageUrl().value_or("");
    if (url.find("://") == std::string::npos)
        return "http://" + url;
    // An address with a scheme of its own must pass as a web address. If it fails, the result is
    // empty and the product page is not used instead.
    return IsWebAddress(url) ? url : "";
}

void ShowAboutBox(LWindow* parent)
{
    LAboutBox box;
    if (box.CreateDialogWindow(kAboutSize.width, kAboutSize.height))
        box.DoModal(parent, Placement::CenterOnParent);
}

void LAboutBox::OnInit()
{
    SetTitle(FormatString("About %s", kProductName));
    AddTabView(kTabs);
    InsertTab(kTabs, {"About", "License Terms"});
    // Choosing a tab arrives in OnCommand under the id of the tab view itself.
    SetTabSelectionCommand(kTabs, kTabs);
    AddAboutPage();
    AddEditView(kText, {.readOnly = true, .border = true, .verticalScroll = true});
    SetItemText(kText, BuildLicenseTerms());
    // Comes last, since it moves and hides controls that must exist by then.
    ShowPage(true);
}

void LAboutBox::AddAboutPage()
{
    constexpr int kLeft = 2 * kControlGap;
    constexpr int kWidth = kAboutSize.width - 2 * kLeft;
    int y = kPageTop + kRowGap;
    AddImageControl(kImage, ImageId::Application, (kAboutSize.width - kImageSize) / 2, y, kImageSize, kImageSize);
    y += kImageSize + kRowGap;

    // Moves y down by the height of the line, so the order of the calls is the order on the page,
    // and the link lands below the last line.
    const auto addLine = [&](int id, std::string_view text, float scale) {
        const int height = CharsHigh(scale) + kRowGap;
        AddStaticTextAt(id, text, {LStaticTextFlags::Ellipsis::End, LTextAlignment::Centre}, kLeft, y, kWidth, height);
        ApplyGuiFontToView(GetControlHandle(id), LGuiFont::CreateScaled(scale));
        y += height;
    };
    addLine(kName, kProductName, 1.25f);
    addLine(kVersion, FormatString("Version %s", kProductVersion), 0.8f);
    addLine(kDistributor, "Distributed by " + ReadSharedSetting("Distributor", "Name", "Qor Software"), 0.8f);
    if (const std::string url = GetDistributorUrl(); !url.empty())
        AddHyperlinkAlignedAt(kLink, "Tolvane Web Page", url, LTextAlignment::Centre, kLeft, y, kWidth);
}

void LAboutBox::ShowPage(bool about)
{
    const PixelSize size = about ? kAboutSize : kTextSize;
    SetSize(size.width, size.height);
    MoveControl(kTabs, kControlGap, kRowGap, size.width - 2 * kControlGap, size.height - 2 * kRowGap);
    // The top lies half a row gap below kPageTop and the height is two and a half gaps short, so
    // the text ends two gaps above the window's bottom and one above that of the tab view.
    MoveControl(kText, 2 * kControlGap, kPageTop + kRowGap / 2, size.width - 4 * kControlGap,
                size.height - kPageTop - 5 * kRowGap / 2);
    // Works by id range, 101 to 107. A new control of the about page needs an id in between, while
    // kTabs and kText must stay outside.
    ShowControlRange(kImage, kLink, about);
    ShowControl(kText, !about);
}

void LAboutBox::OnCommand(int command, intptr_t extra)
{
    if (command == kTabs) {
        ShowPage(GetCurrentTab(kTabs) == 0);
        CenterOnParent(); // the text page is much taller, and would reach past the screen's edge
    } else {
        LDialogWindow::OnCommand(command, extra);
    }
}

} // namespace tolvane
