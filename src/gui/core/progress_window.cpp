/*
 * Runs a job behind a small modal window and lets the user stop it. RunModal opens the window with
 * Show, hands the job this object as its LTaskContext and closes the window when the job returns;
 * the job reports back through the status and progress setters. Pressing Cancel reaches
 * RequestCancel, which a subclass may use to ask first, and then CancelJob; closing the dialog
 * goes straight to CancelJob. The timed variant passes progress through an estimate before the bar
 * sees it.
 */
#include "gui/core/progress_window.h"

#include "base/clock.h"
#include "base/product.h"
#include "gui/core/message_box.h"
#include "gui/widgets/native_window.h"

namespace tolvane {
namespace {

constexpr int kIconSize = 64;
constexpr int kBarHeight = CharsHigh(0.35);

} // namespace

LProgressWindow::LProgressWindow(std::string_view title) : LModalSessionWait(m_dialog), m_title(title) {}

LProgressWindow::~LProgressWindow()
{
    // After RunModal this is a second call, so End and DestroyWindow must put up with one. It
    // matters to callers that used Show themselves.
    Close();
}

TaskResult LProgressWindow::RunModal(LWindow* parent)
{
    return RunModal(parent, [this](LTaskContext&) { return Run(); });
}

TaskResult LProgressWindow::RunModal(LWindow* parent, const std::function<TaskResult(LTaskContext&)>& job)
{
    if (!Show(parent))
        return TaskResult::Failed;
    const TaskResult result = job(*this);
    Close();
    return result;
}

bool LProgressWindow::Show(LWindow* parent)
{
    // Without a parent the current modal window takes its place, and that may be missing too,
    // which is why parent is tested again below.
    parent = parent ? parent->GetTopLevelWindow() : GetModalWindow();
    if (parent && !parent->IsLayoutIdle())
        return false;

    const PixelSize size{CharsWide(55), CharsHigh(7.5) + (HasTimeLine() ? kRowGap + kLineHeight : 0)};
    if (!m_dialog.CreateDialogWindow(size.width, size.height, parent))
        return false;
    m_dialog.SetClosable(false);
    m_dialog.SetTitle(m_title);
    AddControls(size);

    if (parent && parent->IsInitialised())
        parent->Show(true);
    m_dialog.GetNativeWindow()->SetModal(true);
    m_dialog.PrepareAndShow(Placement::CenterOnParent);
    // Comes after the controls exist and before Begin, so the timed window counts from the moment
    // of opening.
    OnOpen();
    Begin();
    return true;
}

void LProgressWindow::AddControls(PixelSize size)
{
    constexpr int kLeft = kDialogMarginX + kIconSize + kControlGap;
    constexpr int kBarTop = kDialogMarginY + 2 * kLineHeight + kRowGap;
    constexpr LStaticTextFlags kOneLine{.ellipsis = LStaticTextFlags::Ellipsis::End};
    const int width = size.width - kLeft - kDialogMarginX;

    m_dialog.AddImageControl(kIcon, ImageId::Application, kDialogMarginX, kDialogMarginY, kIconSize, kIconSize);
    m_dialog.AddStaticTextAt(kStatusLine, "", kOneLine, kLeft, kDialogMarginY, width, kLineHeight);
    m_dialog.AddStaticTextAt(kSecondStatusLine, "", kOneLine, kLeft, kDialogMarginY + kLineHeight, width, kLineHeight);
    m_dialog.AddProgressBar(kBar, kLeft, kBarTop, width);
    // AddProgressBar takes no height, so a move to the same spot sets it.
    m_dialog.MoveControl(kBar, kLeft, kBarTop, width, kBarHeight);
    if (HasTimeLine())
        m_dialog.AddStaticTextAt(kTimeLine, "", kOneLine, kLeft, kBarTop + kBarHeight + kRowGap, width, kLineHeight);

    m_dialog.AddCancelButton(0, 0, kDialogButtonWidth);
    m_dialog.LayoutDialogButtons(0, 0, size.width, size.height);
    // Read only after LayoutDialogButtons, because the button was added at 0, 0 and the credit
    // ends one kControlGap short of its final place.
    const PixelRect cancel = m_dialog.GetControlRect(kCommandCancel);
    m_dialog.AddStaticTextAt(kCredit, FormatString("%s by Qor Software", kProductName), kOneLine, kLeft, cancel.y,
                             cancel.x - kControlGap - kLeft, kLineHeight);

    // A space bar that was meant for another program must not cancel a burn.
    m_dialog.GetView()->setFocus();
}

void LProgressWindow::Close()
{
    End();
    m_dialog.DestroyWindow();
}

void LProgressWindow::ReportError(std::string_view text)
{
    LMessageBox box(&m_dialog, text, m_title);
    box.buttons = {"Continue"};
    box.style = AlertStyle::Critical;
    box.Run();
}

void LProgressWindow::SetStatusText(std::string_view text, int line)
{
    if (line == 0 || line == 1)
        m_dialog.SetStaticText(kStatusLine + line, text);
}

void LProgressWindow::SetProgress(double fraction)
{
    m_dialog.SetProgress(kBar, fraction);
}

void LProgressWindow::StartIndeterminateProgress()
{
    m_dialog.StartProgressIndeterminate(kBar);
}

void LProgressWindow::StopIndeterminateProgress()
{
    m_dialog.StopProgressIndeterminate(kBar);
}

void LProgressWindow::CancelJob()
{
    m_dialog.EnableControl(kCommandCancel, false);
    Stop();
}

LCancellableProgressWindow::LCancellableProgressWindow(std::string_view title, std::string_view confirmation)
    : LProgressWindow(title), m_confirmation(confirmation)
{}

void LCancellableProgressWindow::RequestCancel()
{
    LMessageBox box(&GetWindow(), m_confirmation, "Confirm Cancel");
    box.buttons = {"Abort Anyway", "Continue"};
    box.escapeButton = 2;
    box.defaultButton = 2; // Escape and then Return must not spoil the disc
    box.coversOwner = true;
    box.style = AlertStyle::Warning;
    // Buttons count from 1, so 1 is Abort Anyway. An empty question cancels without running the
    // box.
    if (m_confirmation.empty() || box.Run() == 1)
        CancelJob();
}

void LTimedProgressWindow::OnOpen()
{
    m_estimate = TimeEstimate(GetTimeMilliseconds());
}

void LTimedProgressWindow::SetProgress(double fraction)
{
    // Without a new text from the estimate the bar stays as it is too, so both change together.
    if (const std::optional<std::string> text = m_estimate.Update(fraction, GetTimeMilliseconds())) {
        GetWindow().SetStaticText(kTimeLine, *text);
        LProgressWindow::SetProgress(fraction);
    }
}

void LTimedProgressWindow::StartIndeterminateProgress()
{
    GetWindow().ShowControl(kTimeLine, false);
    LProgressWindow::StartIndeterminateProgress();
}

void LTimedProgressWindow::StopIndeterminateProgress()
{
    GetWindow().ShowControl(kTimeLine, true);
    LProgressWindow::StopIndeterminateProgress();
}

} // namespace tolvane
