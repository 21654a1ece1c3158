/*
 * Decides from a WindowFacts value which commands can be given and which controls are shown, and
 * builds the context menu from the same answers. Only the search for programs looks beyond the
 * facts: its result is handed back in through `withoutProgram`, so that asking about a command
 * costs no search. The two lists of ids tell the window what to ask about again when a fact has
 * changed. A new condition in one of the switches therefore needs its id in the matching list, or
 * the control keeps its old state.
 */
#include "app/mainwindow/control_states.h"

#include "app/compilation/external_editors.h"
#include "app/mainwindow/command_ids.h"
#include "app/mainwindow/window_tables.h"
#include "services/suite/programs.h"

#include <algorithm>

namespace tolvane {
namespace {

// Ties a command to the program that it starts. A program may stand under several commands, but a
// command should stand here once, since the lookup stops at the first match.
struct ProgramCommand {
    int command;
    std::string_view program;
};

// The video and the sound editor have two entries each, one to run them and one to edit the
// selection. Both commands are thus reported when the editor cannot be launched.
constexpr ProgramCommand kProgramCommands[] = {
    {kCommandRunParvendel, "Parvendel"}, {kCommandRunTrellum, "Trellum"},     {kCommandRunLumaret, "Lumaret"},
    {kCommandRunGlimmerd, "Glimmerd"},   {kCommandRunOstrik, "Ostrik"},       {kCommandRunQuavern, "Quavern"},
    {kCommandRunVexomar, kVideoEditor},  {kCommandEditVideo, kVideoEditor},   {kCommandRunAmbrite, kSoundEditor},
    {kCommandEditAudio, kSoundEditor},   {kCommandRunRibbane, kLabelProgram},
};

} // namespace

std::string_view GetProgramOfCommand(int command)
{
    for (const ProgramCommand& entry : kProgramCommands) {
        if (entry.command == command)
            return entry.program;
    }
    // An empty view means that the command starts no program. The names are literals, so the views
    // that are returned stay valid.
    return {};
}

// The caller must keep the vector as long as the facts made from it, because WindowFacts holds a
// span and no copy. An editor with two commands is asked about twice.
std::vector<int> FindCommandsWithoutProgram()
{
    std::vector<int> commands;
    for (const ProgramCommand& entry : kProgramCommands) {
        if (!CanLaunchProgram(entry.program))
            commands.push_back(entry.command);
    }
    return commands;
}

bool IsCommandAvailable(int command, const WindowFacts& facts)
{
    // This stands before the switch and so overrules it: the command to edit a track stays off
    // without its editor, even with one track selected on an audio disc.
    if (std::count(facts.withoutProgram.begin(), facts.withoutProgram.end(), command))
        return false;
    const DiscKind kind = GetDiscKind(facts.type);
    const bool audioCd = facts.type == CompilationType::AudioCd;
    // Exactly one entry is selected and the compilation is in view. Two selected tracks make this
    // false, as does a tool tab, whatever is selected behind it.
    const bool single = !facts.toolTab && facts.selected == 1;
    switch (command) {
    case kCommandAddFiles:
    case kCommandAddFolder:
        // The audio CD alone has a limit here. One track below kMaxAudioCdTracks both commands are
        // still on; at the limit they go off.
        return !audioCd || facts.entries < kMaxAudioCdTracks;
    case kCommandNewFolder:
        return kind == DiscKind::Data;
    case kCommandRemove:
        // A selected root counts as a selection too, but it stands for the disc itself and cannot
        // be taken out.
        return !facts.toolTab && facts.selected > 0 && !facts.rootSelected;
    case kCommandRemoveAll:
    case kCommandBurn:
        return !facts.toolTab && facts.entries > 0;
    case kCommandRename:
        return single && !audioCd && !facts.playing;
    case kCommandSetLabel:
        return !facts.toolTab && !audioCd;
    case kCommandSaveProject:
    case kCommandSaveProjectAs:
        // Unlike burning, saving does not ask for the tab, so a project can be saved while a tool
        // tab is showing.
        return facts.entries > 0;
    case kCommandPlay:
    case kCommandContextPlay:
        // Playing needs `playing` to be false and stopping needs it to be true, so the two are
        // never available together.
        return single && kind != DiscKind::Data && !facts.playing;
    case kCommandStop:
    case kCommandContextStop:
    case kPositionSliderId:
        return facts.playing;
    case kCommandCdText:
        return audioCd;
    case kCommandEditAudio:
        return single && kind == DiscKind::Audio;
    case kCommandEditVideo:
    case kCommandChaptersButton:
    case kCommandManageChapters:
    case kCommandImportChapters:
        return single && kind == DiscKind::Video;
    case kCommandClearChapters:
        return single && facts.selectionHasChapters;
    case kCommandCreateMenu:
        return kind == DiscKind::Video && facts.entries > 0;
    case kCommandErase:
        return IsRewritableMedia(facts.media);
    case kCommandEject:
        return facts.media != MediaType::NoDisc;
    case kCommandLoad:
        return facts.targetIsDrive;
    default:
        // The commands that just run a program end here too: once the test at the top has let them
        // through, nothing else holds them back.
        return true;
    }
}

bool IsControlShown(int id, const WindowFacts& facts)
{
    // A tool tab shows the logo and no other control that is asked about here; without one the
    // logo is the control that is hidden. Past this line the compilation is in view, so the cases
    // need to look at the disc type and playback alone.
    if (facts.toolTab || id == kLogoId)
        return facts.toolTab && id == kLogoId;
    const DiscKind kind = GetDiscKind(facts.type);
    switch (id) {
    case kDataTreeId:
    case kFileSystemListId:
        return kind == DiscKind::Data;
    case kFileListId:
    case kCommandPlay:
        return kind != DiscKind::Data;
    case kCommandStop:
    case kPositionSliderId:
    case kCommandEditAudio:
    case kNormalizeListId:
        return kind == DiscKind::Audio;
    case kCommandCdText:
        return facts.type == CompilationType::AudioCd;
    case kCommandMp3Settings:
        return IsMp3Disc(facts.type);
    case kCommandCreateMenu:
    case kCommandVideoSettings:
    case kCommandChaptersButton:
    case kCommandEditVideo:
    case kAspectListId:
        return kind == DiscKind::Video;
    case kUsedCaptionId:
    case kUsedFigureId:
        // The "used" pair makes way during playback. The "available" pair stays, because
        // MainControls::ShowPlayTime writes the time into it.
        return !facts.playing;
    default:
        // Burn, the capacity bar and the captions of the options come here. They suit all disc
        // types, yet they belong in GetConditionalControls because a tool tab hides them.
        return true;
    }
}

std::vector<int> GetConditionalCommands()
{
    // The commands that start a program are added from the table below, so those that edit a track
    // or a title are not named here. The context menu's own Play and Stop are left out as well:
    // BuildContextMenu asks for their state while it builds.
    std::vector<int> commands = {
        kCommandAddFiles,       kCommandAddFolder,     kCommandNewFolder,      kCommandRemove,
        kCommandRemoveAll,      kCommandBurn,          kCommandRename,         kCommandSetLabel,
        kCommandSaveProject,    kCommandSaveProjectAs, kCommandPlay,           kCommandStop,
        kPositionSliderId,      kCommandCdText,        kCommandChaptersButton, kCommandManageChapters,
        kCommandImportChapters, kCommandClearChapters, kCommandCreateMenu,     kCommandErase,
        kCommandEject,          kCommandLoad};
    for (const ProgramCommand& entry : kProgramCommands)
        commands.push_back(entry.command);
    return commands;
}

std::span<const int> GetConditionalControls()
{
    // Static, because the span that is returned only points at the array.
    static constexpr int kControls[] = {kDataTreeId,
                                        kFileListId,
                                        kLogoId,
                                        kCapacityBarId,
                                        kPositionSliderId,
                                        kNormalizeListId,
                                        kAspectListId,
                                        kFileSystemListId,
                                        kOptionCaptionId,
                                        kAvailableCaptionId,
                                        kAvailableFigureId,
                                        kUsedCaptionId,
                                        kUsedFigureId,
                                        kCommandPlay,
                                        kCommandStop,
                                        kCommandBurn,
                                        kCommandEditAudio,
                                        kCommandCdText,
                                        kCommandMp3Settings,
                                        kCommandCreateMenu,
                                        kCommandVideoSettings,
                                        kCommandChaptersButton,
                                        kCommandEditVideo};
    return kControls;
}

LMenu BuildContextMenu(const WindowFacts& facts)
{
    LMenu menu(GetMainAccelerators());
    // Adds the item and sets its state in one step, so a command that cannot be given now is
    // listed but disabled.
    const auto add = [&](int command, std::string_view title) {
        menu.AddItem(command, title);
        menu.EnableItem(command, IsCommandAvailable(command, facts));
    };
    add(kCommandAddFiles, "&Add...");
    add(kCommandAddFolder, "Add &Folder of Files...");
    add(kCommandRemove, "Remove");
    add(kCommandRemoveAll, "Remove All");
    add(kCommandRename, "Rename");
    switch (GetDiscKind(facts.type)) {
    case DiscKind::Audio:
        add(kCommandContextPlay, "Play");
        add(kCommandContextStop, "Stop");
        // Without a selection the item is left out altogether. With two tracks selected it is
        // there but disabled, because the command asks for a single one.
        if (facts.selected > 0)
            add(kCommandEditAudio, "&Edit with Ambrite");
        break;
    case DiscKind::Video:
        add(kCommandContextPlay, "Play");
        if (facts.selected > 0)
            add(kCommandEditVideo, "Edit with Vexomar");
        menu.AddSeparator();
        add(kCommandManageChapters, "Manage Chapters");
        add(kCommandImportChapters, "Import Chapters from File");
        add(kCommandClearChapters, "Clear all Chapters");
        break;
    case DiscKind::Data:
        menu.AddSeparator();
        add(kCommandNewFolder, "New Folder");
        break;
    }
    return menu;
}

} // namespace tolvane
