/*
 * Checks the rules that decide which commands are available, which controls are shown and what the
 * context menu offers. Those rules take a WindowFacts value and nothing else, so no window or
 * drive is needed. The first two tests run tables of cases, each giving the facts, an id and the
 * expected answer. The third builds whole menus and looks at their items.
 */
#include "app/mainwindow/command_ids.h"
#include "app/mainwindow/control_states.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tolvane::test {
namespace {

using enum CompilationType;

// The descriptions read on from row to row: "nor folders" makes sense only after the row about the
// full audio CD. Keep related rows together when adding one.
struct Case {
    const char* what;
    WindowFacts facts;
    // The second table also puts ids of plain controls here, such as the logo or the capacity bar,
    // since commands and controls are both passed as int.
    int command;
    bool expected;
};

TEST(ControlStates, CommandsFollowTheDiscTheSelectionAndTheDrive)
{
    // Programs are reported missing by the command that starts them, so this holds a command id
    // and not a program name.
    static constexpr int kMissing[] = {kCommandRunTrellum};
    // Facts that a row doesn't name keep their defaults, so a row states just what matters to its
    // rule. Many rules come as pairs that differ in one fact: an audio CD refuses files at 99
    // entries and takes them at 98, and a single title can have its chapters cleared only once
    // selectionHasChapters is set.
    const Case cases[] = {
        {"a full audio CD takes no more tracks", {.type = AudioCd, .entries = 99}, kCommandAddFiles, false},
        {"nor folders", {.type = AudioCd, .entries = 99}, kCommandAddFolder, false},
        {"one track fewer still does", {.type = AudioCd, .entries = 98}, kCommandAddFiles, true},
        {"an MP3 CD has no track limit", {.type = Mp3Cd, .entries = 150}, kCommandAddFiles, true},
        {"audio CD titles are CD-TEXT", {.type = AudioCd, .entries = 2, .selected = 1}, kCommandRename, false},
        {"an MP3 track is renamed", {.type = Mp3Cd, .entries = 2, .selected = 1}, kCommandRename, true},
        {"but not while it plays",
         {.type = Mp3Cd, .entries = 2, .selected = 1, .playing = true},
         kCommandRename,
         false},
        {"two rows are not renamed", {.type = Mp3Dvd, .entries = 2, .selected = 2}, kCommandRename, false},
        {"the disc root is not removed",
         {.type = DataDvdIso, .entries = 3, .selected = 1, .rootSelected = true},
         kCommandRemove,
         false},
        {"but renames the label",
         {.type = DataDvdIso, .entries = 3, .selected = 1, .rootSelected = true},
         kCommandRename,
         true},
        {"a tool tab burns nothing", {.type = DataCdIso, .toolTab = true, .entries = 3}, kCommandBurn, false},
        {"an empty disc burns nothing", {.type = DataCdIso}, kCommandBurn, false},
        {"playing disables Play", {.type = AudioCd, .entries = 1, .selected = 1, .playing = true}, kCommandPlay, false},
        {"and enables Stop", {.type = AudioCd, .entries = 1, .selected = 1, .playing = true}, kCommandStop, true},
        {"Stop needs something playing", {.type = AudioCd, .entries = 1, .selected = 1}, kCommandStop, false},
        {"a data disc plays nothing", {.type = DataCdIso, .entries = 1, .selected = 1}, kCommandPlay, false},
        {"CD-TEXT is for audio CDs only", {.type = Mp3Cd}, kCommandCdText, false},
        {"a title with one chapter has none to clear",
         {.type = VideoDvd, .entries = 1, .selected = 1},
         kCommandClearChapters,
         false},
        {"more than one are cleared",
         {.type = VideoDvd, .entries = 1, .selected = 1, .selectionHasChapters = true},
         kCommandClearChapters,
         true},
        {"chapters of two titles at once are not managed",
         {.type = VideoBluRay, .entries = 2, .selected = 2},
         kCommandManageChapters,
         false},
        {"a menu needs titles", {.type = VideoDvd}, kCommandCreateMenu, false},
        {"a rewritable disc is erased", {.media = MediaType::CdRw}, kCommandErase, true},
        {"and so is a DVD-RAM", {.media = MediaType::DvdRam}, kCommandErase, true},
        {"a write-once disc is not", {.media = MediaType::DvdR}, kCommandErase, false},
        {"nor an empty drive or an image file", {.media = MediaType::NoDisc}, kCommandErase, false},
        {"an empty drive ejects nothing", {.targetIsDrive = true}, kCommandEject, false},
        {"an image file has no tray", {.targetIsDrive = false}, kCommandLoad, false},
        {"a missing sibling program is not started", {.withoutProgram = kMissing}, kCommandRunTrellum, false},
    };
    // The description goes into the failure message, because a failure here would otherwise not
    // tell which row caused it. EXPECT lets the remaining rows run.
    for (const Case& test : cases)
        EXPECT_EQ(IsCommandAvailable(test.command, test.facts), test.expected) << test.what;
}

TEST(ControlStates, ControlsFollowTheDiscAndTheTab)
{
    // Being shown is a separate question from being available. Play is hidden on a data disc,
    // while on an audio CD that is already playing it is merely unavailable.
    const Case cases[] = {
        {"a tool tab shows the logo", {.toolTab = true}, kLogoId, true},
        {"in place of the list", {.toolTab = true}, kFileListId, false},
        {"the figures", {.toolTab = true}, kAvailableFigureId, false},
        {"the capacity bar", {.toolTab = true}, kCapacityBarId, false},
        {"and Burn", {.toolTab = true}, kCommandBurn, false},
        {"a disc hides the logo", {.type = DataCdIso}, kLogoId, false},
        {"a data disc shows its tree", {.type = DataBluRayUdf}, kDataTreeId, true},
        {"and not the list", {.type = DataBluRayUdf}, kFileListId, false},
        {"nor Play", {.type = DataBluRayUdf}, kCommandPlay, false},
        {"an MP3 CD has MP3 settings", {.type = Mp3Cd}, kCommandMp3Settings, true},
        {"and no CD-TEXT", {.type = Mp3Cd}, kCommandCdText, false},
        {"a video disc chooses the aspect", {.type = VideoDvd}, kAspectListId, true},
        {"and not the normalisation", {.type = VideoDvd}, kNormalizeListId, false},
        {"nor the file system", {.type = VideoDvd}, kFileSystemListId, false},
        {"a playing track hides the used time", {.type = AudioCd, .playing = true}, kUsedFigureId, false},
        {"and its caption", {.type = AudioCd, .playing = true}, kUsedCaptionId, false},
    };
    for (const Case& test : cases)
        EXPECT_EQ(IsControlShown(test.command, test.facts), test.expected) << test.what;
}

TEST(ControlStates, ContextMenuOffersWhatTheDiscCanDo)
{
    // The disc is full, so adding is off, and audio titles are not renamed here. The one selected
    // track can still be played and edited, which shows that the limit affects adding alone.
    const LMenu full = BuildContextMenu({.type = AudioCd, .entries = 99, .selected = 1});
    EXPECT_FALSE(full.IsItemEnabled(kCommandAddFiles));
    EXPECT_FALSE(full.IsItemEnabled(kCommandRename));
    EXPECT_TRUE(full.IsItemEnabled(kCommandContextPlay));
    EXPECT_TRUE(full.IsItemEnabled(kCommandEditAudio));

    // Nothing is selected, so Remove is off, but the single entry is enough for Remove All.
    const LMenu data = BuildContextMenu({.type = DataCdIso, .entries = 1});
    EXPECT_TRUE(data.IsItemEnabled(kCommandNewFolder));
    EXPECT_FALSE(data.IsItemEnabled(kCommandRemove));
    EXPECT_TRUE(data.IsItemEnabled(kCommandRemoveAll));
    // Commands that make no sense for a data disc must be absent from the menu, not just greyed
    // out, so the items themselves are searched.
    for (const int command : {int(kCommandContextPlay), int(kCommandManageChapters)}) {
        const std::vector<MenuItem>& items = data.GetItems();
        EXPECT_TRUE(std::none_of(items.begin(), items.end(), [&](const MenuItem& item) {
            return item.command == command;
        })) << command;
    }
}

} // namespace
} // namespace tolvane::test
