/*
 * Routes the main window's commands to the code that carries them out. OnCommand answers
 * notifications first, then tries one handler group after another inside a single operation, and
 * passes what none of them takes to the base window. Disc type changes go through SwitchTo, and
 * disc work goes through RunJob, which takes the drive for itself. The capacity thread and the
 * burner list's current flag are shared state: code that moves the tray or runs a job stops the
 * thread first, and code that may have altered the drives restarts it or clears the flag
 * afterwards.
 */
#include "app/compilation/external_editors.h"
#include "app/dialogs/burn_errors_dialog.h"
#include "app/dialogs/cd_text_dialog.h"
#include "app/dialogs/mp3_options_dialog.h"
#include "app/dialogs/normalize_level_dialog.h"
#include "app/dialogs/options_dialog.h"
#include "app/dialogs/select_drive_dialog.h"
#include "app/jobs/job_steps.h"
#include "app/mainwindow/main_dialog.h"
#include "app/mainwindow/window_tables.h"
#include "audio/effects/sound_tasks.h"
#include "base/process.h"

#include <algorithm>

namespace tolvane {

// Notifications are handled even while an operation runs, since HandleNotification comes before
// the busy test. Until m_ready is set, both it and the handler groups are skipped and the command
// goes straight to the base class.
void MainDialog::OnCommand(int command, intptr_t extra)
{
    // The toolbar also sends the commands that it shows as unavailable.
    if (m_ready && (HandleNotification(command) || !IsCommandAvailable(command, GetFacts())))
        return;
    bool handled = false;
    if (m_ready && !IsBusy()) {
        RunOperation([&] {
            // The first handler that returns true ends the chain, so a handler may return false
            // only if it has done nothing with the command.
            handled = HandleDiscTypeCommand(command) || HandleEditCommand(command) || HandleAudioCommand(command) ||
                      HandleVideoCommand(command) || HandleBurnerCommand(command) || HandleSiblingCommand(command);
        });
    }
    // Also reached when the window is busy, because handled is still false then.
    if (!handled)
        LMainWindow::OnCommand(command, extra);
}

// What may also arrive in the middle of an operation.
bool MainDialog::HandleNotification(int command)
{
    switch (command) {
    case kCommandSelectionChanged:
        // A list row doubles as an index into Tracks(), which holds for audio discs only; hence
        // the test of the kind.
        if (const std::optional<size_t> row = m_views.list.FirstSelectedRow();
            row && m_compilation.Kind() == DiscKind::Audio)
            m_player.Select(m_compilation.Tracks()[*row]);
        return true;
    case kCommandContextMenu:
        TrackPopupMenuAtMouse(BuildContextMenu(GetFacts()));
        return true;
    case kCommandSliderMoved:
        m_player.SlideTo(GetTrackBarPos(kPositionSliderId));
        return true;
    case kCommandVolumeAppeared:
    case kCommandVolumeGone:
        OnVolumeChange(command == kCommandVolumeAppeared);
        return true;
    default:
        return false;
    }
}

bool MainDialog::HandleDiscTypeCommand(int command)
{
    const CompilationType type = m_compilation.Type();
    // Taken from the current type so that changing the medium keeps the file system: going from a
    // data CD to a data DVD passes the same value to GetDataDiscType.
    const DataFileSystem fileSystem = GetDataFileSystem(type);
    switch (command) {
    case kCommandAudioCd:
        SwitchTo(CompilationType::AudioCd);
        break;
    case kCommandMp3Cd:
        SwitchTo(CompilationType::Mp3Cd);
        break;
    case kCommandMp3Dvd:
        SwitchTo(CompilationType::Mp3Dvd);
        break;
    case kCommandVideoDvd:
        SwitchTo(CompilationType::VideoDvd);
        break;
    case kCommandVideoBluRay:
        SwitchTo(CompilationType::VideoBluRay);
        break;
    case kCommandDataCd:
        SwitchTo(GetDataDiscType(MediaClass::Cd, fileSystem));
        break;
    case kCommandDataDvd:
        SwitchTo(GetDataDiscType(MediaClass::Dvd, fileSystem));
        break;
    case kCommandDataBluRay:
        SwitchTo(GetDataDiscType(MediaClass::BluRay, fileSystem));
        break;
    case kCommandFileSystemChosen:
        // A negative result means that nothing is chosen. The list position is cast directly, so
        // the entries must stand in the order of the DataFileSystem values.
        if (const int chosen = GetPullDownSelection(kFileSystemListId);
            chosen >= 0 && m_compilation.Kind() == DiscKind::Data)
            SwitchTo(GetDataDiscType(GetCompilationMediaClass(type), static_cast<DataFileSystem>(chosen)));
        break;
    case kCommandAudioTab:
        ShowTab(DiscKind::Audio);
        break;
    case kCommandVideoTab:
        ShowTab(DiscKind::Video);
        break;
    case kCommandDataTab:
        ShowTab(DiscKind::Data);
        break;
    case kCommandIsoTab:
        ShowToolTab();
        break;
    case kCommandToolsTab:
    case kCommandSuiteTab:
        ShowToolTab();
        // OnVolumeChange and RunJob clear this flag, so the search for burners is repeated here
        // only after something may have changed.
        if (!GetBurnerList().current)
            LocateBurners(m_messages);
        break;
    default:
        return false;
    }
    return true;
}

// Edits are ended and the player lets go of its track before the switcher runs, as both may refer
// to rows that the switch replaces.
void MainDialog::SwitchTo(CompilationType type, SwitchOrigin origin)
{
    EndInteraction();
    m_player.Forget();
    DeselectAllListRows(kFileListId);
    m_switcher.SwitchTo(type, origin);
    UpdateDiscTypeUi(); // also after a refusal, as the toolbar has gone ahead
}

void MainDialog::ShowTab(DiscKind kind)
{
    // A tab of the kind already in hand keeps the exact disc type instead of resetting it to the
    // default. Only the display needs refreshing then, and only if a tool tab was covering it.
    if (kind != m_compilation.Kind())
        SwitchTo(GetDefaultDiscType(kind));
    else if (m_toolTabShown)
        UpdateDiscTypeUi();
}

// Leaves the compilation and its type alone; ShowTab reads the flag to know that it has to bring
// the disc view back.
void MainDialog::ShowToolTab()
{
    EndInteraction();
    m_toolTabShown = true;
    UpdateControls();
}

bool MainDialog::HandleAudioCommand(int command)
{
    // Returning false hands the command on to the handlers after this one.
    if (m_compilation.Kind() != DiscKind::Audio)
        return false;
    const std::optional<size_t> row = m_views.list.FirstSelectedRow();
    switch (command) {
    case kCommandPlay:
    case kCommandContextPlay:
        m_player.Play(m_compilation.Tracks()[*row]);
        break;
    case kCommandStop:
    case kCommandContextStop:
        m_player.Stop();
        break;
    case kCommandCdText:
        EditCdText(m_messages, m_compilation, m_burnSettings);
        break;
    case kCommandEditAudio:
        // The player gives up the track before another program gets to change it.
        m_player.Forget();
        EditTrackExternally(m_messages, m_compilation, *row);
        break;
    case kCommandMp3Settings: {
        Mp3EncoderSettings settings = ReadMp3EncoderSettings();
        RunMp3EncoderOptionsDialog(settings, this);
        break;
    }
    case kCommandNormalizeOff:
    case kCommandNormalize80:
    case kCommandNormalize90:
    case kCommandNormalize95:
    case kCommandNormalize100:
        // Indexes the table by distance from the first command, so the five commands must be
        // consecutive and in the table's order: kCommandNormalize90 is two past
        // kCommandNormalizeOff and takes entry 2.
        SetNormalizeLevel(kNormalizeLevels[command - kCommandNormalizeOff]);
        break;
    case kCommandNormalizeChosen:
        if (const int chosen = GetPullDownSelection(kNormalizeListId); chosen >= 0)
            SetNormalizeLevel(kNormalizeLevels[chosen]);
        break;
    case kCommandNormalizeDialog:
        // The dialog leaves its result in the stored setting; passing that through
        // SetNormalizeLevel brings it into range and shows it.
        if (RunNormalizeLevelDialog(this))
            SetNormalizeLevel(kNormalizeLevelSetting.Get());
        break;
    default:
        return false;
    }
    return true;
}

void MainDialog::SetNormalizeLevel(int level)
{
    // Zero skips the clamp and is stored as it is; other values are forced into the permitted
    // range.
    if (level != 0)
        level = std::clamp(level, kLowestNormalizeLevel, kHighestNormalizeLevel);
    kNormalizeLevelSetting.Set(level);
    m_controls.ShowNormalizeLevel(level);
}

void MainDialog::RunOptionsDialog()
{
    // The qualification is needed because this method's own name hides the free function.
    if (IsBusy() || !tolvane::RunOptionsDialog(this))
        return;
    // Reapplies what the dialog may have stored, so that the controls and m_burnSettings agree
    // with the settings again.
    SetNormalizeLevel(kNormalizeLevelSetting.Get());
    m_burnSettings.Load();
}

bool MainDialog::HandleBurnerCommand(int command)
{
    switch (command) {
    case kCommandSelectBurner:
        if (RunSelectDriveDialog(m_messages)) {
            m_burnSettings.Load();
            // Restarted after the load, so that the thread starts with the newly chosen drive in
            // place.
            m_capacityThread.Restart();
        }
        break;
    case kCommandWriteToImage:
        SelectImageFile();
        break;
    case kCommandEject:
        MoveTray(TrayAction::Eject);
        break;
    case kCommandLoad:
        MoveTray(TrayAction::Close);
        break;
    case kCommandBurn:
        RunJob([](DiscJobs& jobs) { return jobs.Burn(); });
        break;
    case kCommandErase:
        RunJob([](DiscJobs& jobs) { return jobs.EraseDisc(); });
        break;
    case kCommandCopyDisc:
        RunJob([](DiscJobs& jobs) { return jobs.CopyDisc(); });
        break;
    case kCommandCreateIso:
        RunJob([](DiscJobs& jobs) { return jobs.CreateIsoFromDisc(); });
        break;
    case kCommandWriteIso:
        RunJob([](DiscJobs& jobs) { return jobs.BurnIsoImage(); });
        break;
    case kCommandCreateBootImage:
        RunJob([](DiscJobs& jobs) { return jobs.CreateBootSectorFile(); });
        break;
    default:
        return false;
    }
    return true;
}

void MainDialog::SelectImageFile()
{
    if (m_compilation.Type() == CompilationType::AudioCd)
        return m_messages.ShowInformation("Tolvane Disc Burning does not support writing Audio CDs to an image file.");
    // Loading first means that the save changes the drive alone and does not write back older
    // values of the other settings.
    m_burnSettings.Load();
    m_burnSettings.drive = kImageFileDrive;
    m_burnSettings.Save();
    m_capacityThread.Restart();
}

void MainDialog::MoveTray(TrayAction action)
{
    // The thread is stopped before the tray moves and restarted once the burners have been located
    // again.
    m_capacityThread.Stop();
    EjectOrCloseTray(m_burnSettings.drive, action);
    LocateBurners(m_messages);
    m_capacityThread.Restart();
}

void MainDialog::OnVolumeChange(bool appeared)
{
    // Nothing is lost by ignoring changes during a job: RunJob clears the same flag when it ends,
    // and restarts the thread unless messages are hidden.
    if (m_jobRunning)
        return;
    GetBurnerList().current = false;
    m_capacityThread.Restart();
    if (appeared && !m_messages.IsHidden())
        m_timers.SetTimer(kLocateBurnersTimer, 0);
}

// The job has the drive to itself, and leaves the window to find out what it has done to the disc.
BurnErrorCode MainDialog::RunJob(const std::function<BurnErrorCode(DiscJobs&)>& job)
{
    EndInteraction();
    m_capacityThread.Stop();
    m_burnSettings.Load();
    // Set for exactly as long as the job runs, to keep OnVolumeChange from restarting the capacity
    // thread on a drive in use.
    m_jobRunning = true;
    DiscJobs jobs(*this);
    // A failed allocation before or after its progress window fails the job as one inside it does.
    BurnErrorCode outcome;
    // The outcome has no value until the job returns; if memory runs out first, the branch
    // supplies one, so the return below always has something to give.
    if (!RunsWithinMemory([&] { outcome = job(jobs); })) {
        outcome = kNoMemoryForJob;
        ShowBurnErrors(m_messages, {}, outcome, m_compilation.Type());
    }
    m_jobRunning = false;
    // What the job took, its encoders and their buffers among it, is gone with it; an instance at rest holds no more.
    ReturnFreeMemory();

    // Read again in case the job stored other settings, and before the thread restarts.
    m_burnSettings.Load();
    GetBurnerList().current = false;
    if (!m_messages.IsHidden())
        m_capacityThread.Restart();
    return outcome;
}

// An empty program name means that the command belongs to no sibling program, and it is then
// reported as not handled.
bool MainDialog::HandleSiblingCommand(int command)
{
    const std::string_view program = GetProgramOfCommand(command);
    if (program == kSoundEditor)
        ShowSoundEditor(m_messages);
    else if (program == kLabelProgram)
        RunLabelProgram(m_messages, m_compilation);
    else if (!program.empty())
        StartSiblingProgram(m_messages, program);
    return !program.empty();
}

} // namespace tolvane
