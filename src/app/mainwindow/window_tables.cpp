/*
 * Holds the main window's menus, keys, toolbar tabs and tool tips as constant tables, and hands
 * them out through four getters. The tables are tied together by command ids: one id can stand in
 * a menu row, a key, a toolbar item and a tip, and they all lead to the same action. Nothing here
 * runs a command or checks that the tables agree, so a new command has to be entered in each table
 * where it should appear.
 */
#include "app/mainwindow/window_tables.h"

#include "app/mainwindow/command_ids.h"
#include "app/startup/frame_commands.h"

namespace tolvane {
namespace {

// Rows are read in order, and nesting comes from begin and end rows alone: of the two end rows
// after the Launch programs, the first closes Launch and the second closes File. Leave one out and
// the following menus slide into the one before. Apart from the ampersand, the captions of the
// normalize and chapters submenus equal kNormalizeSubmenu and kChaptersSubmenu, so change them
// together. The normalize rows follow kNormalizeLevels: the fourth is 95%, as is the fourth level.
constexpr MenuTableRow kMenus[] = {
    BeginSubmenu("File"),
    {kCommandNewDisc, "&New Disc..."},
    kMenuSeparator,
    {kCommandAddFiles, "Add File(s)..."},
    {kCommandAddFolder, "Add &Folder of Files..."},
    {kCommandRemove, "Re&move"},
    {kCommandRemoveAll, "Remove All"},
    {kCommandRename, "Rename"},
    {kCommandNewFolder, "New Fo&lder"},
    kMenuSeparator,
    {kCommandOpenProject, "Open Project..."},
    {kCommandSaveProject, "Save Project..."},
    {kCommandSaveProjectAs, "Save Project As..."},
    kMenuSeparator,
    {kCommandEditAudio, "Edit Audio..."},
    {kCommandEditVideo, "Edit with Vexomar"},
    {kCommandPlay, "Play"},
    {kCommandStop, "Stop"},
    kMenuSeparator,
    BeginSubmenu("Launch"),
    {kCommandRunParvendel, "Parvendel Document File Format Converter"},
    {kCommandRunTrellum, "Trellum MultiTrack Mixer"},
    {kCommandRunLumaret, "Lumaret Photo Editing Software"},
    {kCommandRunGlimmerd, "Glimmerd Slideshow Producer"},
    {kCommandRunOstrik, "Ostrik Video File Converter"},
    {kCommandRunQuavern, "Quavern Audio Converter"},
    {kCommandRunVexomar, "&Vexomar Video Editor"},
    {kCommandRunAmbrite, "&Ambrite Sound Editor"},
    {kCommandRunRibbane, "Ribbane CD Labeling Software"},
    kEndSubmenu,
    kEndSubmenu,

    BeginSubmenu("&Burner"),
    {kCommandSelectBurner, "Select Burne&r..."},
    {kCommandWriteToImage, "Write to Image File"},
    kMenuSeparator,
    {kCommandErase, "Erase Re&writable Disc"},
    {kCommandEject, "E&ject Disc From Drive"},
    {kCommandLoad, "&Load Disc Into Drive"},
    kMenuSeparator,
    {kCommandCreateIso, "&Create ISO Image from a Disc..."},
    {kCommandWriteIso, "&Write ISO Image to a Disc..."},
    kMenuSeparator,
    {kCommandBurn, "&Burn CD..."},
    {kCommandCopyDisc, "&Copy Disc..."},
    kEndSubmenu,

    BeginSubmenu("&This Disc"),
    {kCommandSetLabel, "Set disc label"},
    BeginSubmenu("&Disc Type"),
    {kCommandAudioCd, "A&udio CD"},
    {kCommandMp3Cd, "&MP3 CD"},
    {kCommandMp3Dvd, "MP3 DVD"},
    {kCommandDataCd, "&Data CD"},
    {kCommandDataDvd, "Data D&VD"},
    {kCommandVideoDvd, "V&ideo DVD"},
    {kCommandDataBluRay, "Data &Blu-ray"},
    {kCommandVideoBluRay, "Video Blu-ray"},
    kEndSubmenu,
    kMenuSeparator,
    BeginSubmenu("&Normalize Level"),
    {kCommandNormalizeOff, "&Disable normalization"},
    {kCommandNormalize80, "&80%"},
    {kCommandNormalize90, "90%"},
    {kCommandNormalize95, "&95%"},
    {kCommandNormalize100, "&100%"},
    kEndSubmenu,
    BeginSubmenu("&Chapters"),
    {kCommandManageChapters, "Manage Chapters"},
    {kCommandImportChapters, "Import from File"},
    {kCommandClearChapters, "Clear all Chapters"},
    kEndSubmenu,
    kEndSubmenu,
};

// Stands for kKeyCommand, whatever the name suggests; the rows below combine it with a character
// or a key code by a bitwise or.
constexpr uint32_t kCtrl = kKeyCommand;
// Shift gives a letter a second command: with S it saves under a new name instead of saving. E, I,
// O and T are doubled in the same way, so look through both sets before giving a letter to a new
// command.
constexpr uint32_t kCtrlShift = kKeyCommand | kKeyShift;

// Of two entries with one key the first is sent; the second only shows the key in a context menu.
// Of two keys for one command, the menus show the first.
constexpr Accelerator kAccelerators[] = {
    {kCtrl | 'N', kCommandNewDisc},
    {kCtrl | 'A', kCommandSelectAll},
    {kKeyOption | 'A', kCommandAddFiles},
    {kCtrl | 'F', kCommandAddFolder},
    {kKeyDelete, kCommandRemove},
    {kKeyBackspace, kCommandRemove},
    {FunctionKey(2), kCommandRename},
    {kCtrl | kKeyDelete, kCommandRemoveAll},
    {kCtrl | kKeyBackspace, kCommandRemoveAll},
    {kCtrl | 'L', kCommandNewFolder},
    {kCtrl | 'E', kCommandEditAudio},
    {kCtrlShift | 'E', kCommandEditVideo},
    {kCtrl | 'Y', kCommandPlay},
    {kCtrl | 'Y', kCommandContextPlay},
    {kCtrl | 'T', kCommandStop},
    {kCtrl | 'T', kCommandContextStop},
    {kCtrl | 'X', kCommandBurn},
    {kCtrl | 'U', kCommandAudioCd},
    {kCtrl | 'D', kCommandDataCd},
    {kCtrlShift | 'O', kCommandMp3Dvd},
    {kCtrlShift | 'T', kCommandDataDvd},
    {kCtrl | 'I', kCommandVideoDvd},
    {kCtrl | 'B', kCommandDataBluRay},
    {kCtrl | 'K', kCommandVideoBluRay},
    {kCtrl | 'J', kCommandMp3Cd},
    {kCtrl | 'R', kCommandSelectBurner},
    {kCtrl | 'G', kCommandWriteToImage},
    {kCtrl | 'W', kCommandCloseWindow},
    {kCtrl | 'P', kCommandCopyDisc},
    {kCtrl | 'O', kCommandOpenProject},
    {kCtrl | 'S', kCommandSaveProject},
    {kCtrlShift | 'S', kCommandSaveProjectAs},
    {kCtrlShift | 'I', kCommandImportChapters},
    {kCtrl | 'C', kCommandClearChapters},
    {kCtrl | ',', kCommandPreferences},
};

using Kind = ToolBarItemKind;

// Needs no command, image or text, so the kind is all that is given.
constexpr ToolBarItem kSeparator{Kind::Separator};
// This item and the three after it are defined once because the audio, video and data tabs all
// show them. A text changed here changes on all three tabs.
constexpr ToolBarItem kRemove{Kind::Button, kCommandRemove, ImageId::Remove, "Remove", "Remove"};
constexpr ToolBarItem kRemoveAll{Kind::Button, kCommandRemoveAll, ImageId::RemoveAll, "Remove All", "Remove All"};
constexpr ToolBarItem kNewDisc{Kind::Button, kCommandNewDisc, ImageId::NewDisc, "New Disc", "Create a New Compilation"};
constexpr ToolBarItem kCopyDisc{Kind::Button, kCommandCopyDisc, ImageId::CopyDisc, "Copy Disc", "Copy a Disc"};

// The disc types are check items, unlike the plain buttons after them, so that a tab can mark the
// type in use. They send the same commands as the Disc Type submenu and the keys: kCommandAudioCd
// stands in all three places.
constexpr ToolBarItem kAudioTab[] = {
    {Kind::Check, kCommandAudioCd, ImageId::AudioCd, "Audio CD", "Create a Music CD"},
    {Kind::Check, kCommandMp3Cd, ImageId::Mp3Cd, "MP3 CD", "Create an MP3 CD"},
    {Kind::Check, kCommandMp3Dvd, ImageId::Mp3Dvd, "MP3 DVD", "Create an MP3 DVD"},
    kSeparator,
    {Kind::Button, kCommandAddFiles, ImageId::AddFiles, " Add File(s)", "Add audio file(s) to Project"},
    {Kind::Button, kCommandAddFolder, ImageId::AddFolder, " Add Folder", "Add folder of audio files"},
    kRemove,
    kRemoveAll,
    kSeparator,
    kNewDisc,
    kCopyDisc,
    kSeparator,
};

// The add commands are those of the audio tab, with other descriptions. The id alone therefore
// doesn't tell which kind of file is wanted; its handler has to learn that from elsewhere.
constexpr ToolBarItem kVideoTab[] = {
    {Kind::Check, kCommandVideoDvd, ImageId::VideoDvd, "Video DVD", "Create a DVD Video"},
    {Kind::Check, kCommandVideoBluRay, ImageId::VideoBluRay, "Video Blu-ray", "Create a Blu-ray Video"},
    kSeparator,
    {Kind::Button, kCommandAddFiles, ImageId::AddFiles, " Add File(s)", "Add video file(s) to project"},
    {Kind::Button, kCommandAddFolder, ImageId::AddFolder, " Add Folder", "Add folder of video files"},
    kRemove,
    kRemoveAll,
    kSeparator,
    kNewDisc,
    kCopyDisc,
    kSeparator,
};

// Of the three disc tabs this is the one with a New Folder button. The command also has a menu row
// and a key, which don't depend on the tab, so hiding the button wouldn't be enough to rule it out
// for other discs.
constexpr ToolBarItem kDataTab[] = {
    {Kind::Check, kCommandDataCd, ImageId::DataCd, "Data CD", "Create a Data CD"},
    {Kind::Check, kCommandDataDvd, ImageId::DataDvd, "Data DVD", "Create a Data DVD"},
    {Kind::Check, kCommandDataBluRay, ImageId::DataBluRay, "Data Blu-ray", "Create a Data Blu-ray"},
    kSeparator,
    {Kind::Button, kCommandAddFiles, ImageId::AddFiles, " Add File(s)", "Add file(s) to project"},
    {Kind::Button, kCommandAddFolder, ImageId::AddFolder, " Add Folder", "Add folder of files"},
    {Kind::Button, kCommandNewFolder, ImageId::NewFolder, "New Folder", "Create a New Folder"},
    kRemove,
    kRemoveAll,
    kSeparator,
    kNewDisc,
    kCopyDisc,
    kSeparator,
};

// Both commands work on a whole disc or image, not on the list of files, so the tab has no disc
// types and no add or remove buttons.
constexpr ToolBarItem kIsoTab[] = {
    {Kind::Button, kCommandCreateIso, ImageId::CreateIso, "Create ISO", "Create ISO Image from a Disc"},
    {Kind::Button, kCommandWriteIso, ImageId::WriteIso, "Write ISO", "Write ISO Image to a Disc"},
    kSeparator,
};

// Settings has no row in the main menu table; this button and its key are the ways to it in these
// tables. The other three repeat commands of the Burner menu.
constexpr ToolBarItem kToolsTab[] = {
    {Kind::Button, kCommandPreferences, ImageId::Settings, "Settings", "Settings"},
    {Kind::Button, kCommandErase, ImageId::EraseDisc, "Erase disc", "Erase Rewritable Disc"},
    {Kind::Button, kCommandEject, ImageId::EjectDisc, "Eject disc", "Eject Disc from Drive"},
    {Kind::Button, kCommandLoad, ImageId::LoadDisc, "Load disc", "Load Disc into Drive"},
    kSeparator,
};

// The same nine programs as in the Launch submenu, though in another order. A program that is
// added or dropped has to be changed in both places.
constexpr ToolBarItem kSuiteTab[] = {
    {Kind::Button, kCommandRunParvendel, ImageId::DocumentConverter, "Parvendel",
     "Parvendel Document File Format Converter"},
    {Kind::Button, kCommandRunTrellum, ImageId::Mixer, "Trellum",
     "Mix multiple audio files with Trellum MultiTrack Mixer"},
    {Kind::Button, kCommandRunLumaret, ImageId::ImageEditor, "Lumaret",
     "Edit and create images with Lumaret Image Editor"},
    {Kind::Button, kCommandRunVexomar, ImageId::VideoEditor, "Vexomar", "Edit video files with Vexomar Video Editor"},
    {Kind::Button, kCommandRunAmbrite, ImageId::SoundEditor, "Ambrite", "Edit audio files with Ambrite Sound Editor"},
    {Kind::Button, kCommandRunQuavern, ImageId::SoundConverter, "Quavern",
     "Convert audio files with Quavern Audio Converter"},
    {Kind::Button, kCommandRunOstrik, ImageId::VideoConverter, "Ostrik",
     "Convert video files with Ostrik Video File Converter"},
    {Kind::Button, kCommandRunGlimmerd, ImageId::SlideshowProgram, "Glimmerd",
     "Create image slideshows with Glimmerd Slideshow Producer"},
    {Kind::Button, kCommandRunRibbane, ImageId::DiscLabelProgram, "Ribbane",
     "Create CD and DVD labels as well as cover images for jewel cases with Ribbane Disc Label Software"},
    kSeparator,
};

// The first three are in the order of DiscKind.
constexpr LTabbedToolBarTabDef kTabs[] = {
    {kCommandAudioTab, "Audio", kAudioTab}, {kCommandVideoTab, "Video", kVideoTab},
    {kCommandDataTab, "Data", kDataTab},    {kCommandIsoTab, "ISO", kIsoTab},
    {kCommandToolsTab, "Tools", kToolsTab}, {kCommandSuiteTab, "Suite", kSuiteTab},
};

// Tips are found by control id. Buttons use their command's id as control id, which is why
// commands and plain controls mix here. A caption and its figure are two controls, so each has a
// row with the same text, and the tip appears over either.
constexpr ControlToolTip kToolTips[] = {
    {kDataTreeId, "List of Data files to burn to disc"},
    {kCapacityBarId, "Visual of disc space used, red levels warn that files exceed capacity"},
    {kAvailableCaptionId, "Available space on the disc"},
    {kAvailableFigureId, "Available space on the disc"},
    {kUsedCaptionId, "Used space on the disc for selected files"},
    {kUsedFigureId, "Used space on the disc for selected files"},
    {kCommandPlay, "Play the selected file"},
    {kCommandStop, "Stop playback"},
    {kCommandEditAudio, "Edit the audio file using Ambrite Sound Editor"},
    {kCommandCdText, "Set up CD-Text"},
    {kCommandChaptersButton, "Set up chapters for the selected video"},
    {kCommandMp3Settings, "Settings for audio files re-encoded to Mp3 format"},
    {kNormalizeListId, "Set audio normalization percentage"},
    {kAspectListId, "Select the aspect ratio of the TV you will play the DVD on"},
    {kCommandCreateMenu, "Create or Edit the DVD Menu"},
    {kCommandEditVideo, "Edit with Vexomar"},
};

} // namespace

// The span looks into a constant array that lives as long as the program, so a caller may keep it.
// Its length follows the array when rows are added.
std::span<const MenuTableRow> GetMainMenuTable()
{
    return kMenus;
}

// Five of the commands in this table have no row in the main menu: select all, close window,
// preferences, and the context forms of play and stop.
AcceleratorTable GetMainAccelerators()
{
    return kAccelerators;
}

// A tab's index is its place in the table: Audio is 0, Video 1, Data 2. Since those three follow
// DiscKind, a new tab has to go after Data.
std::span<const LTabbedToolBarTabDef> GetMainToolbarTabs()
{
    return kTabs;
}

// The order of these rows has no meaning, as every row names its control.
std::span<const ControlToolTip> GetMainToolTips()
{
    return kToolTips;
}

} // namespace tolvane
