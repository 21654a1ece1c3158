#include "app/startup/application.h"

#include "app/messages.h"
#include "app/services/crash_prompts.h"
#include "app/services/feedback_prompts.h"
#include "app/services/first_run_installer.h"
#include "app/services/related_programs_offer.h"
#include "app/services/update_prompts.h"
#include "app/startup/main_window.h"
#include "app/startup/single_instance.h"
#include "app/startup/startup_switches.h"
#include "audio/open_audio.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/format.h"
#include "base/interim_files.h"
#include "base/interruption.h"
#include "base/memory_shortage.h"
#include "base/process.h"
#include "base/product.h"
#include "base/settings.h"
#include "base/text.h"
#include "burn/device/drive_thread.h"
#include "gui/core/message_box.h"
#include "gui/core/toolkit.h"
#include "platform/desktop_entry.h"
#include "platform/scheduled_launch.h"
#include "services/components/components.h"
#include "services/crash/bug_report.h"
#include "services/crash/crash_handler.h"
#include "services/crash/run_marker.h"
#include "services/feedback/thanks_pages.h"
#include "services/suite/command_block.h"
#include "services/suite/programs.h"
#include "services/usage/install_record.h"
#include "services/usage/usage_stats.h"
#include "services/usage/web_links.h"
#include "video/input/open_media.h"

#include <QApplication>
#include <QDialog>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace tolvane {
namespace {

constexpr int kFailureStatus = 1;
constexpr int kLeastOpenFiles = 256;

constexpr std::string_view kNoDisplayText =
    "There is no display to open a window on. With -hide, Tolvane runs without one.";

// Who installed the program is remembered for one version only.
void UpdateInstalledBy()
{
    constexpr TextSetting kInstalledBy{"Software", "InstalledBy"};
    constexpr TextSetting kInstalledByVersion{"Software", "InstalledByVersion"};
    const std::string version = kInstalledByVersion.Get();
    if (version.empty() && !kInstalledBy.Get().empty()) {
        kInstalledByVersion.Set(kProductVersion);
    } else if (!version.empty() && version != kProductVersion) {
        kInstalledBy.Delete();
        kInstalledByVersion.Delete();
    }
}

// Backs out of the innermost dialog or question; a progress window cancels its job without asking. The loop that
// runs it then returns to its caller, which finds the process interrupted.
void CancelModalWindow()
{
    if (LWindow* window = GetModalWindow())
        window->Close();
    else if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        dialog->reject();
}

// Until the main window has closed, or the process is interrupted. An interruption ends the dialogs that are open,
// one after another, since the loop cannot end under them. That of a handed-over line's launch ends them until the
// line has ended.
void RunMainLoop()
{
    constexpr int kCancelIntervalMs = 50;
    QTimer canceller;
    QSocketNotifier waker(GetInterruptionSignal().GetDescriptor(), QSocketNotifier::Read);
    QObject::connect(&canceller, &QTimer::timeout, &canceller, [&] {
        if (IsJobInterrupted())
            return CancelModalWindow();
        canceller.stop();
        waker.setEnabled(true);
    });
    QObject::connect(&waker, &QSocketNotifier::activated, &waker, [&] {
        waker.setEnabled(false);
        canceller.start(kCancelIntervalMs);
    });
    WaitForCondition([] { return IsAppClosingSignalled() || IsInterrupted(); }, kWaitForever);
}

class ApplicationRun {
public:
    explicit ApplicationRun(const Launch& launch)
        : m_launch(launch), m_switches(ReadStartupSwitches(launch.arguments)),
          m_interactive(!launch.hidden && HasDisplay()), m_installer(m_switches.install, m_interactive)
    {}

    int Run();

private:
    // Each of these returns the exit status if the process is to end there.
    std::optional<int> RunHelperJob() const;
    std::optional<int> Install();
    std::optional<int> HandOverToRunningInstance();
    int TakeReply() const;
    std::optional<int> RunStartupChecks() const;

    // Somebody is there, and the toolkit reached the display: a window drawn off screen would wait for ever.
    bool CanShowWindows() const;
    int RunMainWindow();
    [[noreturn]] void OutliveDisplay(LMainWindow& window);
    void Terminate();
    // A launch that hands its line over says why it failed on standard error alone.
    static int Fail(std::string_view reason);
    int Refuse(std::string_view reason, std::string_view title = kProductTitle) const;
    int ReportInterruption(bool lineEnded = true) const;

    const Launch& m_launch;
    const StartupSwitches m_switches;
    const bool m_interactive; // somebody is there to answer
    FirstRunInstaller m_installer;
    SingleInstance m_instance;
};

int ApplicationRun::Run()
{
    // The settings, the caches and the sockets live there. A home that is not there is a mistake in the environment,
    // and one made for it would hold a user's files in a place that the user does not know of.
    if (const std::string home = GetHomeFolder(); !IsFolder(home)) {
        PrintLines(FormatString("The home folder %s does not exist, so Tolvane has nowhere to keep its settings. Set "
                                "HOME to a folder that exists.",
                                EscapeName(home)));
        return kFailureStatus;
    }

    // Each thread and each wait needs descriptors of its own, and a job that cannot have one would hang. No window
    // is opened for this: it would need more of them.
    if (const int limit = GetOpenFileLimit(); limit < kLeastOpenFiles) {
        PrintLines(FormatString("Tolvane may open only %d files at once, and needs %d. Raise the limit (ulimit -n) "
                                "and start it again.",
                                limit, kLeastOpenFiles));
        return kFailureStatus;
    }
    SetSettingsProblemReporter(PrintLines);
    InstallCrashHandler(m_interactive && !m_switches.reportCrash && CanReportCrashes());
    RemoveStaleInterimFiles();
    UpdateInstalledBy();
    SetHelpTopicOpener(OpenHelpTopic);
    SetMediaSoundOpener(OpenAudioSource);
    SetScheduledLaunchFlag(m_switches.scheduled);
    if (const std::optional<int> status = RunHelperJob())
        return *status;

    InstallBundledComponents();
    FixComponentPermissions();
    std::optional<int> status = Install();
    if (!status)
        status = HandOverToRunningInstance();
    if (!status)
        status = RunStartupChecks();
    if (!status)
        status = RunMainWindow();
    Terminate();
    return *status;
}

std::optional<int> ApplicationRun::RunHelperJob() const
{
    if (m_switches.reportCrash) {
        if (CanReportCrashes() && CanShowWindows())
            ShowCrashReportPrompt();
        RemoveStaleRunMarker();
        return 0;
    }
    if (m_switches.relatedPrograms) {
        if (CanDownloadPrograms() && CanShowWindows())
            RunRelatedInstallWizard(nullptr, *m_switches.relatedPrograms);
        return 0;
    }
    return std::nullopt;
}

std::optional<int> ApplicationRun::Install()
{
    const FirstRunInstaller::Outcome outcome = m_installer.Run();
    if (outcome == FirstRunInstaller::Outcome::Failed)
        return Refuse(m_installer.GetFailure().text, m_installer.GetFailure().title);
    return outcome == FirstRunInstaller::Outcome::HandedOver ? std::optional(0) : std::nullopt;
}

std::optional<int> ApplicationRun::HandOverToRunningInstance()
{
    switch (m_instance.Claim(m_launch.absoluteArguments)) {
        using enum SingleInstance::Outcome;
    case First:
        if (!m_instance.GetListenFailure().empty()) {
            PrintLines(FormatString("Tolvane cannot make its socket %s, through which later launches hand it their "
                                    "command lines, so each of them will run on its own.",
                                    EscapeName(m_instance.GetListenFailure())));
        }
        return std::nullopt;
    case HandedOver:
        return TakeReply();
    case TakenByOlder:
        if (m_launch.hidden)
            PrintLines("Tolvane is already running, and has been handed this command line.");
        return 0;
    case DoesNotFit:
        return Fail(FormatString("An older Tolvane is running, and can be handed at most %d arguments of up to %d "
                                 "bytes each. Close it and try again.",
                                 kCommandBlockFields - 2, kCommandBlockFieldSize - 1));
    case EndedMeanwhile:
        if (IsInterrupted())
            return ReportInterruption();
        return Fail(kInstanceEndedText);
    case Interrupted:
        return Fail(FormatString("%s ended this launch before the running Tolvane took its command line, so nothing "
                                 "was done.",
                                 NameSignal(GetInterruptionNumber())));
    case NotTaken:
        break;
    }
    return Fail(FormatString("Tolvane is already running, but did not answer this command line within %d seconds.",
                             SingleInstance::kTakeTimeoutSeconds));
}

// The running instance has printed what the line brought about on its own standard error; a script looks here. What
// its user is to see, the instance shows in its own window: a box of this launch's would keep it waiting for a click,
// deaf to the signals that end it.
int ApplicationRun::TakeReply() const
{
    const std::optional<HandOverReply>& reply = m_instance.GetReply();
    PrintLines(reply->text);
    if (IsInterrupted())
        return ReportInterruption(reply->takenBack.value_or(true));
    return reply->status;
}

std::optional<int> ApplicationRun::RunStartupChecks() const
{
    if (m_launch.hidden)
        return m_switches.survey ? std::optional(0) : std::nullopt;
    if (!m_interactive) {
        const std::string silent = GetSilentDisplay();
        return Refuse(silent.empty() ? kNoDisplayText
                                     : FormatString("The display %s did not answer within %d seconds, so there is no "
                                                    "window to open. With -hide, Tolvane runs without one.",
                                                    EscapeName(silent), kDisplayAnswerSeconds));
    }
    StartToolkit();
    // The display answered, and then refused the toolkit's own connection: there is nowhere to show a box either.
    if (IsWithoutDisplay())
        return Fail(kNoDisplayText);
    if (!StartupVersionChecks())
        return 0;
    kOsCheckRequired.Delete();
    return m_switches.survey && !RunScheduledSurvey() ? std::optional(0) : std::nullopt;
}

bool ApplicationRun::CanShowWindows() const
{
    if (!m_interactive)
        return false;
    StartToolkit();
    return !IsWithoutDisplay();
}

int ApplicationRun::RunMainWindow()
{
    StartToolkit(m_launch.hidden ? ToolkitStart::Hidden : ToolkitStart::Shown);
    CatchInterruptions(); // a job cancels, and its interim files go
    if (m_launch.hidden)
        StopRecordingUsage();
    // The window is built before the line is carried out, and the line fails where there is no memory for it.
    std::unique_ptr<LMainWindow> window;
    if (!RunsWithinMemory([&] {
            window = m_launch.makeWindow();
            SetDisplayLostHandler([&] { OutliveDisplay(*window); });
            window->ShowAtStartup(m_switches.remaining, m_launch.hidden);
        })) {
        SetDisplayLostHandler({});
        window.reset();
        PrintLines("There is not enough memory to carry out this command line.");
        return kFailureStatus;
    }
    if (!window->IsWindow())
        return window->GetExitStatus();
    window->ShowAfterStartup();

    // A line that comes while a disc job runs is dropped, even when the main loop only gets to it afterwards. A plain
    // launch only asks for the window, and a call of the command API does nothing.
    m_instance.SetReceiver(
        [&](const LStringList& arguments, LaunchReply reply) {
            window->ProcessCommandLine(arguments, std::move(reply));
        },
        [&](std::span<const std::string> arguments) -> std::optional<HandOverReply> {
            if (!window->IsRunningDiscJob() || IsPlainLaunch(arguments) ||
                IsCommandApiCall(ReadStartupSwitches({arguments.begin(), arguments.end()}).remaining))
                return std::nullopt;
            return HandOverReply{.status = kFailureStatus, .text = std::string(kBusyWithDiscJobText)};
        });
    window->WhenDestroyed([this] { m_instance.StopListening(); });

    const QObject connection;
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, &connection, [&](QSessionManager& session) {
        if (session.allowsInteraction() && !window->RequestQuitForSessionEnd())
            session.cancel();
    });

    RunMainLoop();
    m_instance.SetReceiver({});
    window->Close();
    return window->GetExitStatus();
}

// The display has gone, and every window with it; nothing of the toolkit that called here can be returned to. A
// hidden run, such as a cron job that inherited the display of a login that has ended, needs no window and goes on to
// its own end without the toolkit. A job in a window that nobody can see or answer any more is ended as a signal
// would end it: its drives are let go first.
void ApplicationRun::OutliveDisplay(LMainWindow& window)
{
    if (!window.IsShowing() && !window.IsRunningDiscJob() && !IsInterrupted()) {
        RunMainLoop();
        m_instance.SetReceiver({});
        window.Close();
    } else {
        NoteInterruption(SIGHUP);
        for (const BurnErrorCode& outcome : StopDriveWorkNow()) {
            if (outcome.Is(BurnError::Cancelled) && !outcome.first.message.empty())
                PrintLines(FormatString("Ended as the display went away - %s", outcome.first.message));
        }
        m_instance.SetReceiver({});
        m_instance.StopListening();
    }
    Terminate();
    PassOnInterruption();
    std::fflush(nullptr);
    _exit(window.GetExitStatus());
}

void ApplicationRun::Terminate()
{
    m_installer.Finish();
    if (kDisableLaunchAtLogin.Get()) {
        kDisableLaunchAtLogin.Delete();
        RemoveLaunchAtLogin();
    }
    RunQueuedScheduleCommands();
}

// The process then ends by the signal, which the running instance was told of first. It may have come too late
// to end the line.
int ApplicationRun::ReportInterruption(bool lineEnded) const
{
    PrintLines(FormatString(lineEnded ? "%s ended this launch, so the running Tolvane ended its command line too."
                                      : "%s ended this launch after the running Tolvane had carried out its command "
                                        "line.",
                            NameSignal(GetInterruptionNumber())));
    return kFailureStatus;
}

int ApplicationRun::Fail(std::string_view reason)
{
    PrintLines(reason);
    return kFailureStatus;
}

int ApplicationRun::Refuse(std::string_view reason, std::string_view title) const
{
    PrintLines(title == kProductTitle ? std::string(reason) : FormatString("%s. %s", title, reason));
    if (CanShowWindows())
        LMessageBox(nullptr, reason, title).Run();
    return kFailureStatus;
}

} // namespace

int RunApplication(const Launch& launch)
{
    // Asks for no display, no settings and no running instance.
    if (ReadStartupSwitches(launch.arguments).version) {
        const bool written = std::fputs(FormatString("%s %s\n", kProductName, kProductVersion).c_str(), stdout) >= 0;
        return std::fflush(stdout) == 0 && written ? 0 : kFailureStatus;
    }
    const int status = ApplicationRun(launch).Run();
    StopToolkit();
    PassOnInterruption();
    return status;
}

} // namespace tolvane
