#include "gui/controls/property_page.h"

namespace tolvane {
namespace {

constexpr int kTabViewId = 75;
constexpr int kTabLabelMargins = 24;
constexpr int kTabViewBorder = 7;

} // namespace

void LPropertyPage::EndDialog(int command)
{
    if (m_sheet)
        m_sheet->EndDialog(command);
}

void LPropertySheet::AddPage(LPropertyPage& page, std::string_view label, PixelSize size)
{
    page.m_sheet = this;
    m_pages.push_back({&page, std::string(label), size});
}

bool LPropertySheet::DoModal(LWindow* parent, std::string_view title)
{
    if (m_pages.empty() || !CreateDialogWindow(m_pages[0].size.width, m_pages[0].size.height))
        return false;
    SetTitle(title);
    return DoModal(parent, Placement::CenterOnScreen);
}

void LPropertySheet::OnInit()
{
    AddTabView(kTabViewId);
    for (const Entry& entry : m_pages)
        InsertTabPage(kTabViewId, entry.label, GetTabCount(kTabViewId));
    SetTabSelectionCommand(kTabViewId, kTabViewId);
    AddOkCancelButtons();
    m_current = nullptr;
    ShowPage(m_pages.front());
}

bool LPropertySheet::OnOK()
{
    return std::all_of(m_pages.begin(), m_pages.end(),
                       [](const Entry& entry) { return !entry.page->IsWindow() || entry.page->OnOK(); });
}

void LPropertySheet::OnCommand(int command, intptr_t extra)
{
    if (command == kTabViewId)
        ShowPage(m_pages[GetCurrentTab(kTabViewId)]);
    else
        LDialogWindow::OnCommand(command, extra);
}

void LPropertySheet::ShowPage(const Entry& entry)
{
    LPropertyPage& page = *entry.page;
    if (&page == m_current)
        return;
    if (m_current) {
        m_current->OnKillActive();
        m_current->Show(false);
    }
    m_current = &page;
    if (!page.IsWindow())
        page.Create(*this, entry.size.width, entry.size.height);
    page.SetPosition(FitTo(entry.size));
    page.Show(true);
    page.m_activated = true;
    page.OnSetActive();
    page.UpdateControls();
}

// Returns where the page goes.
PixelRect LPropertySheet::FitTo(PixelSize page)
{
    int labelsWidth = 0;
    for (const Entry& entry : m_pages)
        labelsWidth += GetTextWidth(entry.label) + kTabLabelMargins;
    const int width = std::max(labelsWidth, page.width);
    const PixelRect tabs{kDialogMarginX - kTabViewBorder, kDialogMarginY / 2, width + 2 * kTabViewBorder,
                         page.height + 4 * kDialogMarginY};
    const PixelSize dialog{width + 2 * kDialogMarginX, tabs.height + kLineHeight + 2 * kDialogMarginY};
    SetSize(dialog.width, dialog.height);
    MoveControl(kTabViewId, tabs);
    LayoutDialogButtons(0, 0, dialog.width, dialog.height);
    return {kDialogMarginX, tabs.y + 3 * kDialogMarginY, width, page.height};
}

} // namespace tolvane
