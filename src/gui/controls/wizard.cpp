/*
 * Runs a modal dialog that shows one page at a time inside a shared frame of titles, separators
 * and buttons. Pages are added first, because DoModal sizes the window by the largest of them;
 * OnInit then builds the frame and OnWindowReady selects the first page. Commands lead to GoNext,
 * GoBack or Finish, which leave the current page before SelectPage shows another or the dialog
 * ends. Page callbacks may move or close the wizard, so the code checks IsWindow and m_current
 * again after them.
 */
#include "gui/controls/wizard.h"

#include "gui/controls/control_colors.h"
#include "gui/core/modal_session.h"
#include "gui/paint/control_font.h"

namespace tolvane {
namespace {

enum ControlId { kUpperSeparator = 76, kLowerSeparator = 77, kTitle = 78, kSubtitle = 79 };

constexpr int kHeaderHeight = CharsHigh(3.13);
constexpr int kHeaderLineHeight = CharsHigh(1.17);
constexpr PixelPoint kTitleOrigin{kDialogMarginX + CharsWide(2.5), kDialogMarginY + CharsHigh(0.5)};
constexpr PixelPoint kSubtitleOrigin{kDialogMarginX + CharsWide(5), kDialogMarginY + CharsHigh(1.67)};

} // namespace

void LWizard::AddPage(LWizardPage& page, std::string_view title, std::string_view subtitle, int halfWidth,
                      int halfHeight, bool showHelp)
{
    AddPageWithData(page, {.width = 2 * halfWidth, .height = 2 * halfHeight}, title, subtitle, showHelp);
}

void LWizard::AddPageWithData(LWizardPage& page, const LDialogGenData& data, std::string_view title,
                              std::string_view subtitle, bool showHelp)
{
    // Replaces the whole set of buttons: Back and Next on, Finish off. OnInit adjusts the first
    // and last page later.
    page.m_buttons = {.help = showHelp};
    m_pages.push_back({&page, std::string(title), std::string(subtitle), data});
    m_largestPage = {std::max(m_largestPage.width, data.width), std::max(m_largestPage.height, data.height)};
}

PixelRect LWizard::PageArea() const
{
    return {kDialogMarginX, kHeaderHeight + 2 * kDialogMarginY, m_largestPage.width, m_largestPage.height};
}

PixelSize LWizard::DialogSize() const
{
    // Of the four margins below the page, two lie above the lower separator, one between it and
    // the buttons, and one under the buttons. AddFrame and LayoutButtons rely on the same split.
    return {PageArea().Right() + kDialogMarginX, PageArea().Bottom() + kLineHeight + 4 * kDialogMarginY};
}

bool LWizard::DoModal(LWindow* parent, std::string_view title)
{
    // OnInit takes the front and back of m_pages, so an empty wizard must stop here.
    if (m_pages.empty() || !CreateDialogWindow(DialogSize().width, DialogSize().height))
        return false;
    SetTitle(title);
    return DoModal(parent, Placement::CenterOnScreen);
}

void LWizard::OnInit()
{
    // A wizard that is run again must not take the last run's page for the current one.
    m_current = -1;
    for (const Entry& entry : m_pages)
        entry.page->m_wizard = WindowRef(*this);
    // A single page is both front and back, and so shows neither Back nor Next, only Finish.
    m_pages.front().page->m_buttons.back = false;
    m_pages.back().page->m_buttons.next = false;
    m_pages.back().page->m_buttons.finish = true;
    AddFrame();
    ShowButtons(m_pages.front().page->m_buttons, true);
}

void LWizard::OnWindowReady()
{
    SelectPage(0);
}

void LWizard::AddFrame()
{
    const int width = DialogSize().width;
    for (const auto& [id, origin] : {std::pair{kTitle, kTitleOrigin}, std::pair{kSubtitle, kSubtitleOrigin}})
        AddStaticTextAt(id, "", {LStaticTextFlags::Ellipsis::End}, origin.x, origin.y,
                        width - origin.x - kDialogMarginX, kHeaderLineHeight);
    ApplyGuiFontToView(GetControlHandle(kTitle), LGuiFont::CreateScaled(1, {.bold = true}));
    ApplyGuiFontToView(GetControlHandle(kSubtitle), LGuiFont::CreateScaled(0.85f));
    SetStaticTextColor(kSubtitle, kMutedTextColor);

    AddSeparator(kUpperSeparator, 0, kDialogMarginY + kHeaderHeight, width);
    AddSeparator(kLowerSeparator, 0, PageArea().Bottom() + 2 * kDialogMarginY, width);

    // The positions are provisional; LayoutButtons places the buttons once OnInit calls
    // ShowButtons.
    AddHelpButton(0, 0);
    AddCancelButton(0, 0, kDialogButtonWidth);
    AddPushButtonAutoSize(kCommandBack, "Back");
    AddPushButtonAutoSize(kCommandOk, "Next");
    AddPushButtonAutoSize(kCommandFinish, "Finish");
}

void LWizard::LayoutButtons()
{
    const int top = DialogSize().height - kLineHeight - kDialogMarginY;
    int right = DialogSize().width - kDialogMarginX;
    // Places a group of buttons in one shared rectangle, as wide as its widest member, and moves
    // the right edge leftwards for the next group. Next and Finish share a place, so switching
    // between them does not shift Back or Cancel. Hidden buttons keep their place too.
    const auto place = [&](std::initializer_list<int> ids) {
        int width = kDialogButtonWidth;
        for (const int id : ids)
            width = std::max(width, GetButtonWidth(id));
        for (const int id : ids)
            MoveControl(id, right - width, top, width, kLineHeight);
        right -= width + kControlGap;
    };
    place({kCommandOk, kCommandFinish});
    place({kCommandBack});
    place({kCommandCancel});
    MoveControl(kCommandHelp, kDialogMarginX, top, kLineHeight, kLineHeight);
    // Depends on what is visible, so the layout has to run after a button is shown or hidden.
    SetDefaultButton(IsControlVisible(kCommandFinish) ? kCommandFinish : kCommandOk);
}

void LWizard::ShowButtons(const LWizardPage::Buttons& buttons, bool enabled)
{
    for (const auto& [id, shown] : {std::pair{kCommandBack, buttons.back}, std::pair{kCommandOk, buttons.next},
                                    std::pair{kCommandFinish, buttons.finish}}) {
        ShowControl(id, shown);
        // Cancel is left out of this loop, so it stays usable while the others are disabled.
        EnableControl(id, enabled);
    }
    ShowControl(kCommandHelp, buttons.help);
    LayoutButtons();
}

void LWizard::SetCancelText(std::string_view text)
{
    SetButtonText(kCommandCancel, text);
    LayoutButtons();
}

void LWizard::SetFinishText(std::string_view text)
{
    SetButtonText(kCommandFinish, text);
    LayoutButtons();
}

void LWizard::SelectPage(int index)
{
    if (LWizardPage* previous = GetCurrentPage())
        previous->Show(false);
    // Set before the page is called, so that a page which moves the wizard on from OnSetActive
    // starts from its own index.
    m_current = index;
    const Entry& entry = m_pages[index];
    LWizardPage& page = *entry.page;
    SetStaticText(kTitle, entry.title);
    SetStaticText(kSubtitle, entry.subtitle);
    ShowButtons(page.m_buttons, true);

    // A page that already has a window is reused, which keeps its controls when the user returns
    // to it.
    if (!page.IsWindow() && entry.data.createControls)
        page.CreateWithLayout(*this, entry.data);
    else if (!page.IsWindow())
        page.Create(*this, entry.data.width, entry.data.height);
    page.SetPosition(PageArea());
    page.Show(true);

    page.OnSetActive();
    if (!IsWindow() || m_current != index) // the page has moved the wizard on
        return;
    page.UpdateControls();
    // ShowButtons enabled Back above, so if it is disabled now, the page did that while it was
    // being activated or updated. A final page then hides it.
    if (page.m_buttons.finish && !IsControlEnabled(kCommandBack))
        ShowControl(kCommandBack, false);
    page.Relayout();

    // Last, because a session handles events as it begins: the page's whole job may run in here.
    if (LModalSessionWait* session = page.GetModalSession(); session && m_current == index)
        session->Begin();
    // The request is cleared before the index is compared, so it does not linger if the session
    // has already moved the wizard on.
    if (std::exchange(page.m_advanceRequested, false) && m_current == index)
        GoNext();
}

std::optional<int> LWizard::FindEnabledPage(int step) const
{
    // With the current page 0 and page 1 disabled, a step of 1 gives page 2. Running off either
    // end gives no page.
    for (int index = m_current + step; index >= 0 && index < std::ssize(m_pages); index += step) {
        if (m_pages[index].page->IsPageEnabled())
            return index;
    }
    return std::nullopt;
}

bool LWizard::LeavePage()
{
    LWizardPage* page = GetCurrentPage();
    if (!page || !IsWindow())
        return false;
    page->OnKillActive();
    if (LModalSessionWait* session = page->GetModalSession())
        session->End();
    // OnKillActive or the end of the session may have closed the wizard, and callers must not
    // select a page then.
    return IsWindow();
}

bool LWizard::LeaveForwards()
{
    // Focus leaves the edit controls before OnOK is asked, and the window is checked again because
    // that change can run other code.
    LoseEditControlFocus();
    return IsWindow() && GetCurrentPage() && GetCurrentPage()->OnOK() && LeavePage();
}

void LWizard::GoNext()
{
    if (!LeaveForwards())
        return;
    if (const std::optional<int> next = FindEnabledPage(1))
        SelectPage(*next);
    else
        EndDialog(kCommandOk);
}

void LWizard::GoBack()
{
    // OnOK is not asked on the way back, so a page with unacceptable input can still be left.
    if (!LeavePage())
        return;
    if (const std::optional<int> previous = FindEnabledPage(-1))
        SelectPage(*previous);
}

void LWizard::Finish()
{
    if (LeaveForwards())
        EndDialog(kCommandOk);
}

bool LWizard::OnCancel()
{
    LWizardPage* page = GetCurrentPage();
    // A refusal leaves the page's session open, so the page carries on as before.
    if (page && !page->OnCancel())
        return false;
    if (LModalSessionWait* session = page ? page->GetModalSession() : nullptr)
        session->End();
    return true;
}

void LWizard::UpdateControls()
{
    if (LWizardPage* page = GetCurrentPage())
        page->UpdateControls();
}

void LWizard::OnCommand(int command, intptr_t extra)
{
    switch (command) {
    case kCommandBack:
        GoBack();
        break;
    // Handled here and not passed to the base class, since this id means Next in a wizard.
    case kCommandOk:
        GoNext();
        break;
    case kCommandFinish:
        Finish();
        break;
    default:
        LDialogWindow::OnCommand(command, extra);
    }
}

void LWizard::OnHelp()
{
    if (LWizardPage* page = GetCurrentPage())
        page->OnHelp();
}

} // namespace tolvane
