/*
 * Builds the main window, takes it down again, and keeps its controls in step with the
 * compilation, the player and the target disc. Work started by a timer or a request to close runs
 * inside RunOperation, whose count makes IsBusy hold further work back. Each operation ends in
 * UpdateControls, which gathers the state through GetFacts and GetDiscFigures and hands it to
 * m_controls. Both read m_target, filled by the capacity thread or by ReadTargetDisc.
 * UpdateControls does nothing until OnInit has set m_ready, nor after OnDestroy has cleared it.
 */
#include "app/mainwindow/main_dialog.h"

#include "app/app_settings.h"
#include "app/compilation/video_titles.h"
#include "app/dialogs/new_disc_dialog.h"
#include "app/mainwindow/window_tables.h"
#include "app/work_folders.h"
#include "audio/effects/sound_tasks.h"
#include "authoring/model/chapter_list.h"
#include "base/folders.h"
#include "services/usage/web_links.h"

namespace tolvane {
namespace {

constexpr int kLocateBurnersDelayMs = 20;
constexpr int kStartUpDelayMs = 1000;
constexpr int kRetryDelayMs = 50;
constexpr int kRefreshFiguresMs = 2000;

} // namespace

// The callbacks reach members that are built after their owners, m_controls after m_player for
// one, so none may be called during construction.
MainDialog::MainDialog()
    : m_player(m_messages,
               {.onStartOrStop = [this] { UpdateControls(); }, .onPosition = [this] { ShowPlayPosition(); }}),
      m_views(*this, m_compilation, m_messages, [this] { return IsCommandAvailable(kCommandRename, GetFacts()); }),
      m_capacityThread([this](CapacityResult result) { OnCapacityResult(std::move(result)); })
{
    DeleteAbandonedWorkFolders();
    m_burnSettings.Load();
    m_adder.SetHooks(MakeAdderHooks());
}

MainDialog::~MainDialog()
{
    DestroyWindow(); // while what the controls refer to still exists
}

void MainDialog::OnInit()
{
    m_messages.SetHidden(IsHiddenAtStartup());
    BuildMenuBar(GetMainMenuTable(), GetMainAccelerators());
    GetToolBar().AttachToWindow(*this, GetMainToolbarTabs(), GetMainAccelerators(), kToolbarId);
    GetStatusBar().SetPartText(FormatString("%s v %s", kProductTitle, kProductVersion), 0);
    m_views.list.Create();
    m_views.tree.Create();
    m_controls.Create();
    LDragDropHandler::Attach(*this);
    SetVolumeAppearedCommand(kCommandVolumeAppeared);
    SetVolumeDisappearedCommand(kCommandVolumeGone);

    SetNormalizeLevel(kNormalizeLevelSetting.Exists() ? kNormalizeLevelSetting.Get() : 0);
    if (kTempFolderSetting.Get().empty())
        kTempFolderSetting.Set(GetCachesFolder());
    m_commandsWithoutProgram = FindCommandsWithoutProgram();
    m_projects.NewProject();
    // Set only now, so that an UpdateControls reached from the steps above returns before it
    // touches half-built controls.
    m_ready = true;
    UpdateControls();

    // A hidden start reads no disc and offers no new one. If the window is shown later, SetHidden
    // starts the capacity thread.
    if (!m_messages.IsHidden()) {
        m_capacityThread.Restart();
        m_timers.SetTimer(kLocateBurnersTimer, kLocateBurnersDelayMs);
        m_timers.SetTimer(kStartUpTimer, kStartUpDelayMs);
    }
}

void MainDialog::OnDestroy()
{
    DropHeldLines();
    AnswerQuitLines(true);
    // This and the hidden state make UpdateControls return at once, so the player's stop callback
    // cannot refresh controls that are going away.
    m_ready = false;
    m_messages.SetHidden(true);
    m_player.Forget();
    m_capacityThread.Stop();
    m_timers.KillAll();
    LDragDropHandler::Detach();
}

void MainDialog::OnActivate()
{
    LMainWindow::OnActivate();
    if (!m_ready || !IsShowing())
        return;
    m_commandsWithoutProgram = FindCommandsWithoutProgram();
    SetHidden(false); // a second launch may have brought a hidden window forward
    // SetHidden returns without an update where the state does not change, so the new command list
    // needs this call to reach the controls.
    UpdateControls();
}

bool MainDialog::OnCancel()
{
    // A refusal here leaves m_quitWhenIdle set and the waiting launches unanswered, so a later
    // attempt can still settle them.
    if (IsBusy())
        return false;
    // Cleared before the question: a quit timer that fires meanwhile finds the window busy, is set
    // again, and then has nothing left to do.
    const bool forLines = std::exchange(m_quitWhenIdle, false);
    bool mayClose = false;
    RunOperation([&] { mayClose = m_projects.ConfirmExit(); });
    // The signal that ended a launch closed the question, or came as it was answered.
    if (forLines && IsQuitTakenBack())
        mayClose = false;
    AnswerQuitLines(mayClose);
    return mayClose;
}

bool MainDialog::OnAcceleratorKey(LKey key)
{
    // Escape counts as handled and does nothing; the accelerator table is not asked about it.
    return key == LKey(kKeyEscape) || HandleAcceleratorKey(*this, key, GetMainAccelerators());
}

void MainDialog::LayoutClientArea(int width, int height)
{
    m_controls.Arrange(LayoutBars(width, height), m_compilation.Type());
    // Arrange places the list, so its columns can be fitted only afterwards.
    m_views.list.FitColumns();
}

void MainDialog::RunOperation(const std::function<void()>& operation)
{
    // Operations nest, and only the outermost owns the timer: it takes the count from 0 to 1 and
    // starts it, an inner one goes to 2 and back to 1 without touching it, and the outer end at 0
    // kills it.
    if (m_operationCount++ == 0)
        m_timers.SetTimer(kRefreshFiguresTimer, kRefreshFiguresMs);
    operation();
    if (--m_operationCount == 0)
        m_timers.KillTimer(kRefreshFiguresTimer);
    UpdateControls();
}

// For whatever changes or reads the entries wholesale.
void MainDialog::EndInteraction()
{
    LoseEditControlFocus();
    m_views.list.EndDrag();
    m_views.tree.EndDrag();
    m_player.Stop();
}

void MainDialog::OnTimer(int id)
{
    // Comes before the busy check, since this timer runs just while an operation does and would
    // otherwise be put off until its end.
    if (id == kRefreshFiguresTimer) {
        UpdateDiscInfo();
        return m_timers.SetTimer(id, kRefreshFiguresMs);
    }
    // Whatever cannot run yet is tried again 50 ms later. The start-up offer also waits for the
    // window to be active, and the quit for the held lines to have run.
    if (IsBusy() || (id == kStartUpTimer && !IsActive()) || (id == kQuitTimer && !m_heldLines.empty())) {
        // Repeated at each retry, so the reason given to the waiting launches follows the dialogs
        // that open and close meanwhile.
        if (id == kHeldCommandLineTimer)
            HoldForUser();
        return m_timers.SetTimer(id, kRetryDelayMs);
    }
    // Kept out of RunOperation, because OnCancel refuses to close while an operation is counted.
    if (id == kQuitTimer) {
        if (m_quitWhenIdle && IsQuitTakenBack()) {
            m_quitWhenIdle = false;
            AnswerQuitLines(false);
        } else if (m_quitWhenIdle) {
            RequestQuit(); // the user may still say no, when there is work to save
        }
        return;
    }

    RunOperation([&] {
        switch (id) {
        case kWriteImageTimer:
            RunJob([image = std::exchange(m_imageToWrite, {})](DiscJobs& jobs) { return jobs.BurnIsoImage(image); });
            break;
        case kStartUpTimer:
            OfferNewDisc();
            break;
        case kLocateBurnersTimer:
            LocateBurners(m_messages);
            break;
        case kHeldCommandLineTimer:
            RunHeldCommandLines();
            break;
        }
    });
}

void MainDialog::OfferNewDisc()
{
    // The dialog comes last in the chain, so it opens only if all the other conditions hold; the
    // compilation must be empty because NewProject follows.
    if (m_compilation.IsEmpty() && kShowNewDiscDialogSetting.Get() && !IsMinimized() && RunNewDiscDialog(this, true)) {
        m_projects.NewProject();
        // Called directly, since UpdateControls does this only when the type differs from the one
        // shown.
        UpdateDiscTypeUi();
    }
}

void MainDialog::OnCapacityResult(CapacityResult result)
{
    m_target = std::move(result);
    if (m_target.hasBluRayRecorder)
        SetThanksQueryValue("bddrive", "true");
    if (m_target.hasDvdRecorder)
        SetThanksQueryValue("dvddrive", "true");
    UpdateControls();
}

void MainDialog::ReadTargetDisc()
{
    // The thread's result goes into m_target too, so it is stopped before this reading fills it.
    m_capacityThread.Stop();
    m_messages.RunTask("Getting Disc details", [this](LTaskContext& task) {
        m_target = ReadTargetCapacity(task);
        return TaskResult::Done;
    });
}

DiscFigures MainDialog::GetDiscFigures()
{
    DiscTarget target{m_target.disc, m_burnSettings, m_target.driveName};
    if (m_compilation.Kind() == DiscKind::Video)
        target.videoRate = GetVideoDiscRate(m_compilation.Type());
    return ComputeDiscFigures(m_compilation, target);
}

WindowFacts MainDialog::GetFacts() const
{
    const bool targetIsDrive = m_burnSettings.drive != kImageFileDrive;
    // For an image file the media is NoDisc, even if m_target still describes a disc in a drive.
    WindowFacts facts{.type = m_compilation.Type(),
                      .toolTab = m_toolTabShown,
                      .entries = m_compilation.EntryCount(),
                      .hasMenu = m_compilation.HasMenu(),
                      .playing = m_player.IsPlaying(),
                      .targetIsDrive = targetIsDrive,
                      .media = targetIsDrive ? m_target.disc.space.mediaType : MediaType::NoDisc,
                      .withoutProgram = m_commandsWithoutProgram};
    // A node in the tree counts as one selected entry. Other kinds of disc, and a data disc
    // without a selected node, go by the list.
    if (const LFileSystemNode* node = m_compilation.Kind() == DiscKind::Data ? m_views.tree.SelectedNode() : nullptr) {
        facts.selected = 1;
        facts.rootSelected = !node->Parent();
    } else if (const std::optional<size_t> row = m_views.list.FirstSelectedRow()) {
        facts.selected = size_t(GetListSelectedCount(kFileListId));
        // Judged by the first selected row alone: with three titles selected, selected is 3 but
        // only the first one's chapters count. The row serves as the index into Titles(), so both
        // must keep the same order.
        facts.selectionHasChapters =
            m_compilation.Kind() == DiscKind::Video && m_compilation.Titles()[*row].chapters->GetCount() > 1;
    }
    return facts;
}

void MainDialog::UpdateControls()
{
    // Nobody looks at a hidden window, and its tree may be huge.
    if (!m_ready || m_messages.IsHidden())
        return;
    // m_shownType starts empty, which equals no type, so the first update that gets this far
    // always sets up the type's controls.
    if (m_shownType != m_compilation.Type())
        UpdateDiscTypeUi();
    if (!m_messages.IsBusy())
        m_views.tree.Update();
    m_controls.ShowStates(GetFacts());
    UpdateDiscInfo();
    const std::string& path = m_compilation.ProjectPath();
    SetMainWindowTitle(path.empty() ? kUntitledProject : path);
}

void MainDialog::UpdateDiscInfo()
{
    // No figures are computed during a preview; the player's stop callback leads back here and
    // shows them again.
    if (m_player.IsPlaying())
        ShowPlayPosition();
    else
        m_controls.ShowFigures(GetDiscFigures());
}

void MainDialog::UpdateDiscTypeUi()
{
    // Recorded first, so an UpdateControls reached from the calls below does not enter this method
    // again.
    m_shownType = m_compilation.Type();
    m_toolTabShown = false;
    m_controls.ShowDiscType(*m_shownType);
    if (m_compilation.Kind() == DiscKind::Video)
        ShowAspectRatio();
    // Arrange places the controls by type, so a change of type needs a new layout.
    RelayoutControls();
}

void MainDialog::ShowPlayPosition()
{
    // The slider is set after a stop as well, while the play time is written only during play.
    SetTrackBarPos(kPositionSliderId, m_player.PositionPercent());
    if (m_player.IsPlaying())
        m_controls.ShowPlayTime(m_player.PositionMs());
}

} // namespace tolvane
