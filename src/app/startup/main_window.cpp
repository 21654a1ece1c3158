/*
 * Takes the main window from creation to its end. ShowAtStartup sets up the bars and services and
 * posts a command, through which the process's own arguments reach ProcessCommandLine, the same
 * way in as for lines from other launches. Commands are offered to HandleWindowCommand, then to
 * the services, then to the base class. RequestQuit asks before it calls Close, which puts itself
 * off while a dialog is open and otherwise runs ShutdownBookkeeping and raises the closing flag.
 */
#include "app/startup/main_window.h"

#include "app/startup/frame_services.h"
#include "app/startup/startup_settings.h"
#include "app/startup/startup_switches.h"
#include "base/format.h"
#include "base/path.h"
#include "base/product.h"
#include "base/text.h"
#include "gui/core/toolkit.h"
#include "services/feedback/survey.h"

#include <atomic>
#include <utility>

namespace tolvane {
namespace {

constexpr PixelSize kDefaultSize{CharsWide(133), CharsHigh(43)};
constexpr PixelSize kMinimumSize{CharsWide(125), CharsHigh(30)};

constexpr int kCloseRetryMs = 100;
constexpr int kSurveyPostponementSeconds = 120;

std::atomic<bool> g_appClosing = false;

} // namespace

LMainWindow::LMainWindow() = default;

LMainWindow::~LMainWindow()
{
    DestroyWindow(); // while the bars still exist
}

void LMainWindow::ShowAtStartup(LStringList arguments, bool hiddenRun)
{
    // Without a window nothing more is set up and m_services stays null, which OnCommand and
    // OnActivate allow for.
    if (!CreateTopLevelWindow(kDefaultSize.width, kDefaultSize.height, WindowStyle::Main))
        return;
    g_appClosing = false;
    m_hiddenRun = hiddenRun;
    m_ownArguments = std::move(arguments);
    m_ownArgumentsTaken = false;

    SetMainWindowTitle({});
    m_statusBar.Create(*this);
    m_infoBar.Create(*this);
    m_services = std::make_unique<FrameServices>(*this);
    PostCommandToSelf(kCommandOwnCommandLine);

    SetResizableHandler(this);
    SetMinSize(kMinimumSize.width, kMinimumSize.height);
    RestorePlacement(kMainWindowSection, kDefaultSize, kMinimumSize);
    if (!SettingExists(kMainWindowSection, "X"))
        CenterOnScreen();
    AttachKeyHandler();
    PrepareAndShow(Placement::AsGiven, !hiddenRun && IsMainWindowShownAtStartup());
    kFirstRunDoneSetting.Set(true);
    m_services->Start();

    // A dialog that OnInit opened has let the command through too early.
    if (!m_ownArgumentsTaken)
        PostCommandToSelf(kCommandOwnCommandLine);
}

// Another launch without a command line. Unless the window is shown at start-up, only the task bar gives it back.
void LMainWindow::BringForwardOnLaunch()
{
    if (IsMainWindowShownAtStartup() || IsMinimized())
        BringToFront();
}

void LMainWindow::ShowAfterStartup()
{
    if (IsWindow() && !m_hiddenRun && !IsShowing())
        Show(true);
}

void LMainWindow::ProcessOwnCommandLine()
{
    // Two posted commands can arrive here. One that comes before the window is initialised returns
    // without reaching the exchange, so the flag stays false and the second can still deliver the
    // line. After delivery the flag is true and a further command does nothing.
    if (!IsInitialised() || std::exchange(m_ownArgumentsTaken, true))
        return;
    if (!m_ownArguments.empty())
        ProcessCommandLine(m_ownArguments);
}

void LMainWindow::ProcessCommandLine(const LStringList& arguments, LaunchReply reply)
{
    // The reply is dropped unsent here, which tells a waiting launch that its line was not carried
    // out.
    if (!IsWindow())
        return;
    const StartupSwitches switches = ReadStartupSwitches(arguments);
    const LStringList& line = switches.remaining;
    if (switches.survey) { // it waits until the program is no longer in use
        // The survey is set for 120 seconds from now, and the launch gets its answer without
        // waiting for it.
        ScheduleSurveyLaunch(GetCurrentTime() + kSurveyPostponementSeconds);
        reply.Send({});
    } else if (IsPlainLaunch(line)) {
        if (!RefuseWithoutDisplay(reply)) {
            BringForwardOnLaunch();
            reply.Send({});
        }
    } else if (!IsCommandApiCall(line)) {
        // Whoever handles the line now holds the reply and has to answer it; the other branches
        // answer before they return.
        HandleCommandLine(line, std::move(reply));
    } else {
        reply.Send({});
    }
}

bool LMainWindow::RefuseWithoutDisplay(const LaunchReply& reply) const
{
    // An empty reply means the process's own line: there is no sender to tell, so it is not
    // refused.
    if (!reply || !IsWithoutDisplay())
        return false;
    reply.Send({.status = 1,
                .text = "Tolvane is already running without a display, so it cannot show its window. Close it, or "
                        "give this command line -hide."});
    return true;
}

void LMainWindow::OnCommand(int command, intptr_t extra)
{
    if (!HandleWindowCommand(command) && !(m_services && m_services->OnCommand(command)))
        LKeyDialogWindow::OnCommand(command, extra);
}

bool LMainWindow::HandleWindowCommand(int command)
{
    switch (command) {
    case kCommandOwnCommandLine:
        ProcessOwnCommandLine();
        return true;
    case kCommandHelpContents:
        OnHelp();
        return true;
    case kCommandPreferences:
        RunOptionsDialog();
        return true;
    // The process ends with this window, so these minimise it and leave ending to the quit
    // commands below.
    case kCommandCloseWindow:
    case kCommandHide:
    case kCommandMinimize:
    case kCommandMinimizeAll:
        Minimize();
        return true;
    case kCommandMaximize:
        // A hidden or minimised window is brought back first; the size toggles when the user can
        // see it.
        if (IsShowing() && !IsMinimized())
            SetMaximized(!IsMaximized());
        else
            BringToFront();
        return true;
    case kCommandBringAllToFront:
    case kCommandArrangeInFront: // the application has one window
        BringToFront();
        return true;
    case kCommandCancel:
    case kCommandQuit:
        RequestQuit();
        return true;
    case kCommandOk: // Return must not close this window
        return true;
    default:
        return false;
    }
}

void LMainWindow::OnActivate()
{
    if (m_services)
        m_services->OnActivate();
}

void LMainWindow::SetMainWindowTitle(std::string_view projectPath)
{
    // Spelled as the tree spells names, so that none reads backwards or breaks the line.
    const std::string project = projectPath.empty() ? "" : " - " + EscapeName(GetFileName(projectPath));
    SetTitle(FormatString("%s by Qor Software%s", kProductName, project));
}

void LMainWindow::LayoutClientArea(int width, int height)
{
    ArrangeLayout(LayoutBars(width, height));
}

PixelRect LMainWindow::LayoutBars(int width, int height)
{
    const int top = m_toolBar.IsAttached() ? m_toolBar.Layout(0, width) : 0;
    // The info bar stands on the edge that the bottom bar leaves, so that one is placed first. The
    // last value returned is a height: a toolbar ending at 90 and a bottom edge at 640 give 550.
    const int bottom = m_infoBar.Layout(width, LayoutBottomBar(width, height));
    return {0, top, width, bottom - top};
}

bool LMainWindow::RequestQuit()
{
    // An open dialog refuses before OnCancel can ask its question on top of it.
    if (GetModalWindow() || !OnCancel())
        return false;
    Close();
    return true;
}

bool LMainWindow::RequestQuitForSessionEnd()
{
    if (!m_hiddenRun)
        BringToFront();
    // Set before the request, because a granted one runs ShutdownBookkeeping at once, and that
    // passes the flag to the services. A refusal sets it back to false, so a later ordinary quit
    // does not count as the end of the session.
    m_sessionEnding = true;
    m_sessionEnding = RequestQuit();
    return m_sessionEnding;
}

void LMainWindow::Close()
{
    if (!IsWindow())
        return;
    // Each pass cancels one dialog and tries again after 100 ms. With two nested dialogs, the
    // first two passes cancel them at the earliest and the third closes the window.
    if (LWindow* dialog = GetModalWindow()) {
        dialog->PostCommandToSelf(kCommandCancel);
        m_closeRetry.SetTimer(0, kCloseRetryMs);
        return;
    }
    ShutdownBookkeeping();
    // Raised last, so that a thread that sees it knows the window is gone and the services have
    // finished.
    g_appClosing = true;
}

void LMainWindow::ShutdownBookkeeping()
{
    // A window that was never shown has no place of its own to remember.
    if (!m_hiddenRun || IsShowing())
        SavePlacement(kMainWindowSection);
    // The placement is saved above while the window still exists to be measured.
    Show(false);
    LKeyHandler::Detach();
    DestroyWindow();
    m_services->Finish(m_sessionEnding);
}

bool IsAppClosingSignalled()
{
    return g_appClosing;
}

} // namespace tolvane
