/*
 * Changes what is on the disc being put together: adding, dropping, removing, renaming, labelling,
 * and starting or opening projects. HandleEditCommand dispatches the menu commands, while drops
 * arrive through OnDropFiles, which has to make its own busy check and operation. Additions go
 * through m_adder, which calls back into the window by way of the hooks from MakeAdderHooks.
 * Before rows or nodes disappear, open edits are ended, and the player forgets its track wherever
 * tracks may go with them.
 */
#include "app/app_settings.h"
#include "app/dialogs/new_disc_dialog.h"
#include "app/dialogs/raw_audio_dialog.h"
#include "app/dialogs/volume_label.h"
#include "app/mainwindow/add_panels.h"
#include "app/mainwindow/main_dialog.h"
#include "audio/readers/raw_reader.h"
#include "base/path.h"
#include "platform/mounts.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr int kWriteImageDelayMs = 100;

// Returns true at once if the user has turned the question off. A null node stands for rows of the
// file list, a non-null one for an entry in the folder tree.
bool ConfirmRemove(Messages& messages, const LFileSystemNode* node)
{
    bool doNotAsk = kNoConfirmRemoveSetting.Get();
    if (doNotAsk)
        return true;
    const char* what = !node ? "file(s)" : node->IsDirectory() ? "folder" : "file or folder";
    const Question question{.text = FormatString("Are you sure you want to remove the selected %s?", what),
                            .title = "Confirm Remove",
                            .buttons = {"Remove", "No"},
                            .escape = Answer::Second};
    const Answer answer = messages.Ask(question, "Do not show this again", doNotAsk);
    // The tick is stored whichever button was pressed.
    kNoConfirmRemoveSetting.Set(doNotAsk);
    return answer == Answer::First;
}

void WarnOfNoMediaFiles(Messages& messages)
{
    bool doNotTell = kNoWarnNoMediaFilesSetting.Get();
    if (doNotTell)
        return;
    // The answer is ignored; Ask is used here for its check box.
    messages.Ask({"There were no valid media files in the selected folder. Select the correct folder to add media to "
                  "this disc."},
                 "Do not tell me this again", doNotTell);
    kNoWarnNoMediaFilesSetting.Set(doNotTell);
}

} // namespace

bool MainDialog::HandleEditCommand(int command)
{
    switch (command) {
    case kCommandAddFiles:
        AddFiles();
        break;
    case kCommandAddFolder:
        AddFolder();
        break;
    case kCommandRemove:
        RemoveSelected();
        break;
    case kCommandRemoveAll:
        ClearAll(true);
        break;
    case kCommandRename:
        StartRename();
        break;
    case kCommandSelectAll:
        SelectAllListRows(kFileListId);
        break;
    case kCommandSetLabel:
        EditLabel();
        break;
    case kCommandNewDisc:
        NewDisc();
        break;
    case kCommandOpenProject:
        OpenProject({});
        break;
    case kCommandSaveProject:
        m_projects.SaveProject();
        break;
    case kCommandSaveProjectAs:
        m_projects.SaveProjectAs();
        break;
    case kCommandNewFolder:
        EndInteraction();
        UpdateDiscTypeUi();
        UpdateControls();
        // AddFolder can return null, and then no rename is started.
        if (const LFileSystemNode* folder = m_compilation.AddFolder(m_views.tree.SelectedFolder(), "Folder"))
            m_views.tree.StartRename(*folder);
        break;
    default:
        return false;
    }
    return true;
}

// The hooks capture this, so they must not be called after the dialog is gone.
AdderHooks MainDialog::MakeAdderHooks()
{
    return {
        .switchToAudio = [this] { SwitchTo(GetDefaultDiscType(DiscKind::Audio), SwitchOrigin::Program); },
        .writeImage =
            [this](const std::string& path) {
                // The path is kept in a member because the timer fires after this call has
                // returned, when the argument may no longer exist.
                m_imageToWrite = path;
                m_timers.SetTimer(kWriteImageTimer, kWriteImageDelayMs);
            },
        .askRawAudioOptions =
            [this](bool isVox) { return RunRawAudioOptionsDialog(this, isVox ? kVoxAudioSection : kRawAudioSection); },
        .burnTarget = [this]() -> std::optional<DiscTarget> {
            // Without a value the adder is told of no target disc; with one it gets the disc, the
            // burn settings and the drive name together.
            if (!m_addsForTargetDisc)
                return std::nullopt;
            return DiscTarget{m_target.disc, m_burnSettings, m_target.driveName};
        },
    };
}

void MainDialog::AddFiles()
{
    const LStringList paths = AskFilesToAdd(this, m_compilation.Kind());
    if (paths.empty() || OfferCopyOfTargetDisc(paths))
        return;
    // Only the last path is tested. If it is a project, that project is opened and nothing is
    // added from the selection.
    if (HasExtension(paths.back(), kProjectExtension)) {
        OpenProject(paths.back());
        return;
    }
    // New files go in at the first selected row, or at the end if none is selected; the tree's
    // selected folder is passed along as well.
    m_adder.AddFiles(paths, {m_views.list.FirstSelectedRow().value_or(kAppendRow), &m_views.tree.SelectedFolder()});
    UpdateDiscTypeUi();
    SuggestConverter();
}

void MainDialog::AddFolder()
{
    const std::optional<std::string> folder = AskFolderToAdd(this);
    if (!folder || OfferCopyOfTargetDisc({*folder}))
        return;
    const size_t rowsBefore = m_compilation.RowCount();
    m_adder.AddPath(*folder, {.folder = &m_views.tree.SelectedFolder()});
    UpdateDiscTypeUi();
    // An unchanged row count is the sign that nothing was usable: 5 rows before and 5 after brings
    // the warning, 6 after does not. Data discs are exempt.
    if (m_compilation.Kind() != DiscKind::Data && m_compilation.RowCount() == rowsBefore)
        WarnOfNoMediaFiles(m_messages);
    SuggestConverter();
}

// Files on the disc in the target drive would be gone by the time they are burned. True when there are such.
bool MainDialog::OfferCopyOfTargetDisc(const LStringList& paths)
{
    const std::optional<OpticalDrive> drive = CopyBurnerDeviceByIndex(m_burnSettings.drive);
    const std::string volume = drive ? FindMountPoint(drive->path) : "";
    // With no drive, or no disc mounted in it, there is nothing to compare and the add goes ahead.
    // Otherwise one path on that volume is enough to raise the question.
    if (volume.empty() || std::none_of(paths.begin(), paths.end(),
                                       [&](const std::string& path) { return GetVolumeMountPoint(path) == volume; }))
        return false;
    if (m_messages.Confirm(
            {.text = "The file being added is already on the destination drive.  Did you mean to copy the disc?",
             .title = "Same Source and Destination",
             .buttons = {"Copy disc", "No"},
             .escape = Answer::Second,
             .style = AlertStyle::Warning}))
        PostCommandToSelf(kCommandCopyDisc);
    return true;
}

void MainDialog::SuggestConverter()
{
    if (m_compilation.Kind() != DiscKind::Data)
        ShowSuggestion(m_compilation.Kind() == DiscKind::Audio ? Suggestion::AudioConverter
                                                               : Suggestion::VideoConverter);
}

void MainDialog::OnDropFiles(const DraggedFileList& paths)
{
    if (IsBusy())
        return;
    RunOperation([&] {
        for (const std::string& path : paths) {
            // Remote paths are never offered as projects; they stay in the list and are added like
            // other files.
            if (!path.ends_with(kProjectExtension) || path.starts_with(kRemoteFilePrefix))
                continue;
            if (m_messages.Confirm(
                    {.text = "This file appears to be an Tolvane Project.  Do you want to load it as a project?",
                     .title = "Tolvane Project (.tvp)",
                     .buttons = {"Load Project", "Load as file"}})) {
                OpenProject(path);
                return;
            }
            // Declining on an audio or video disc ends the drop with nothing added. On a data disc
            // the loop goes on, and the project file is added as an ordinary file with the rest.
            if (m_compilation.Kind() != DiscKind::Data)
                return;
        }
        m_adder.AddDropped(paths, {.folder = &m_views.tree.SelectedFolder()});
        UpdateDiscTypeUi();
    });
}

void MainDialog::RemoveSelected()
{
    EndInteraction();
    LFileSystemNode* node = m_compilation.Kind() == DiscKind::Data ? m_views.tree.SelectedNode() : nullptr;
    // The selection is read before the question is asked, so what gets removed is what was
    // selected when the command came.
    const std::vector<size_t> rows = m_views.list.SelectedRows();
    if (!ConfirmRemove(m_messages, node))
        return;
    if (node)
        return m_compilation.RemoveNode(*node);
    DeselectAllListRows(kFileListId);
    m_player.Forget();
    // Goes from the last row to the first, because each removal moves the later rows up. With rows
    // 1 and 3 selected, removing 1 first would leave the old row 4 at position 3. This relies on
    // SelectedRows being in ascending order.
    std::for_each(rows.rbegin(), rows.rend(), [this](size_t row) { m_compilation.RemoveRow(row); });
}

// NewDisc passes false, having already had its own confirmation.
void MainDialog::ClearAll(bool ask)
{
    if (ask && !m_messages.Confirm({.text = "Are you sure you want to remove all file(s)?",
                                    .title = "Confirm Clear",
                                    .buttons = {"Remove", "No"},
                                    .escape = Answer::Second}))
        return;
    EndInteraction();
    m_player.Forget();
    m_compilation.Clear();
}

void MainDialog::StartRename()
{
    // Audio and video discs rename in the file list, data discs in the folder tree, where nothing
    // happens without a selected node.
    if (m_compilation.Kind() != DiscKind::Data)
        EditListSelectedRow(kFileListId, 0);
    else if (const LFileSystemNode* node = m_views.tree.SelectedNode())
        m_views.tree.StartRename(*node);
}

void MainDialog::EditLabel()
{
    // The dialog edits a copy, so cancelling leaves the compilation's label untouched.
    if (std::string label = m_compilation.Label(); RunVolumeLabelDialog(this, label))
        m_compilation.SetLabel(label);
}

void MainDialog::NewDisc()
{
    m_timers.KillTimer(kStartUpTimer);
    // Both questions come before anything is cleared, so backing out of either keeps the present
    // work.
    if (!m_projects.ConfirmReplacingWork() || !RunNewDiscDialog(this, false))
        return;
    ClearAll(false);
    m_projects.NewProject();
    UpdateDiscTypeUi();
}

bool MainDialog::OpenProject(const std::string& path, ReplacedWork replaced)
{
    m_timers.KillTimer(kStartUpTimer);
    EndInteraction();
    m_player.Forget();
    // The result is held back until the settings and controls are refreshed, which is done after a
    // failed opening too.
    const bool opened = m_projects.OpenProject(path, replaced);
    m_burnSettings.Load(); // a project with CD-TEXT asks for Session-At-Once
    UpdateDiscTypeUi();
    return opened;
}

} // namespace tolvane
