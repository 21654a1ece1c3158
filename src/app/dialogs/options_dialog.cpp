/*
 * Gathers settings that are kept in different places into one window and writes them back together
 * on OK. OnInit loads them into the controls, and UpdateControls enables what depends on a check
 * box. OnOK tests the temporary folder before its first write, so a refused folder leaves all of
 * them as they were. The load and eject choice belongs to LDiskBurnSettings, the others to
 * settings of their own.
 */
#include "app/dialogs/options_dialog.h"

#include "app/app_settings.h"
#include "app/dialogs/standard_dialog.h"
#include "audio/effects/sound_tasks.h"
#include "authoring/dvd/dvd_author.h"
#include "base/file_system.h"
#include "burn/device/burn_settings.h"
#include "gui/controls/file_panels.h"

namespace tolvane {
namespace {

enum ControlId {
    kGeneralGroup = 102,
    kFolder = 104,
    kFolderCaption = 105,
    kBrowse = 106,
    kNoLoadEject = 107,
    kNoLoadEjectNote = 109,
    kAudioGroup = 111,
    kNormalize = 112,
    kLevel = 113,
    kLevelCaption = 114,
    kVideoGroup = 115,
    kLoop = 117,
    kDataGroup = 118,
    kDateCaption = 119,
    kModifiedDate = 122,
    kCreationDate = 123,
};

constexpr ControlToolTip kTips[] = {
    {kFolder, "Location used by Tolvane for temporary files for audio and video encoding. Can use upto 6GB for a full "
              "Video DVD"},
    {kNoLoadEject,
     "Disables the ejecting of a disc after burning. Also disable the eject and load before verifying a data disc"},
    {kNormalize, "Update the volume of the audio to be a percentage of the maximum volume. This will make all tracks a "
                 "similar volume."},
    {kLevel, "Normalization percentage"},
    {kLoop, "Create looped video DVD if it has no menu"},
    {kModifiedDate, "Record the file modified date on the burned data disc"},
    {kCreationDate, "Record the file creation date on the burned data disc"},
};

class OptionsDialog final : public StandardDialog {
public:
    OptionsDialog()
        : StandardDialog({.title = "Tolvane Settings", .width = 720, .height = 465, .helpTopic = "optionsdlg"})
    {}

private:
    void CreateControls() override
    {
        constexpr int kIndent = kGroupLeft + 22;
        const int groupWidth = WidthFrom(kLeft);
        const int rowWidth = WidthFrom(kGroupLeft, kGroupLeft);
        const int indentedWidth = WidthFrom(kIndent, kGroupLeft);

        AddGroupBox(kGeneralGroup, "General", kLeft, 14, groupWidth, 114);
        AddLabel(kFolderCaption, "Temporary Data Folder:", kGroupLeft, 42, 266);
        AddTextInput(kFolder, {}, 304, 42, 346);
        AddPushButton(kBrowse, "...", 658, 42, 32, kLineHeight);
        AddCheckBox(kNoLoadEject, "Disable Automatically Load before Burning/Eject after Burning", kGroupLeft, 72,
                    rowWidth, kLineHeight);
        AddLabel(kNoLoadEjectNote,
                 "Any written files will not be usable or visible until the disk is ejected and reloaded", kIndent, 98,
                 indentedWidth);

        AddGroupBox(kAudioGroup, "Audio CD", kLeft, 138, groupWidth, 86);
        AddCheckBox(kNormalize, "Normalize the volume level of audio", kGroupLeft, 164, rowWidth, kLineHeight);
        AddLabel(kLevelCaption, "Normalization percentage of peak - default to: 100%", kIndent, 190, 530);
        AddPullDownList(kLevel, 594, 190, 96, kLineHeight);
        // The percent sign is part of the text, so OnInit has to append it to find an item.
        AddPullDownItems(kLevel, {"80%", "90%", "95%", "100%"});

        AddGroupBox(kVideoGroup, "Video DVD", kLeft, 234, groupWidth, 56);
        AddCheckBox(kLoop, "Create looped video DVD if it has no menu", kGroupLeft, 260, rowWidth, kLineHeight);

        AddGroupBox(kDataGroup, "Data Discs", kLeft, 300, groupWidth, 112);
        AddLabel(kDateCaption, "Type of file date required on the disc:", kGroupLeft, 326, rowWidth);
        AddRadioButton(kModifiedDate, "File Modified Date", kIndent, 352, indentedWidth, kLineHeight);
        AddRadioButton(kCreationDate, "File Creation Date", kIndent, 378, indentedWidth, kLineHeight);
        // Comes last, when the controls named in kTips have been created.
        SetToolTips(kTips);
    }

    void OnInit() override
    {
        // The field shows what GetTempFolder returns, not the bare setting. OnOK then stores that
        // text in kTempFolderSetting even if the user did not touch it.
        SetItemText(kFolder, GetTempFolder());
        // The box says "disable" while the setting says "do it", hence the negation.
        SetButtonCheck(kNoLoadEject, !LDiskBurnSettings::LoadDefault().loadEject);

        const int level = kNormalizeLevelSetting.Get();
        // Levels outside 80 to 105 are shown as 100%. That includes 0, which means that
        // normalising is off: the box is then clear, and ticking it offers the full level.
        const bool isNearListed = level >= 80 && level <= 105;
        SetButtonCheck(kNormalize, level != 0);
        SelectPullDownByText(kLevel, IntToString(isNearListed ? level : 100) + "%");

        SetButtonCheck(kLoop, kLoopedDvdSetting.Get());
        SetButtonCheck(kUseModifiedDateSetting.Get() ? kModifiedDate : kCreationDate, true);
    }

    void UpdateControls() override
    {
        EnableControls({kLevel, kLevelCaption}, IsChecked(kNormalize));
        EnableControl(kNoLoadEjectNote, IsChecked(kNoLoadEject));
    }

    void OnCommand(int command, intptr_t extra) override
    {
        if (command == kBrowse)
            BrowseTempFolder();
        else
            StandardDialog::OnCommand(command, extra);
    }

    bool OnOK() override
    {
        const std::string folder = GetItemText(kFolder);
        if (!CheckFolder(folder))
            return false;

        kTempFolderSetting.Set(folder);
        kLoopedDvdSetting.Set(IsChecked(kLoop));
        // A cleared box is stored as level 0, the value OnInit reads as off, so there is no
        // separate on/off setting and the former level is not kept.
        kNormalizeLevelSetting.Set(IsChecked(kNormalize) ? int(GetPullDownSelectedInt(kLevel)) : 0);
        // One button is enough to read: when it is not checked, the creation date is meant.
        kUseModifiedDateSetting.Set(IsChecked(kModifiedDate));
        // The box is the opposite of loadEject, so equal values mean that the user changed it.
        // With loadEject true and the box checked, the flag flips to false and is saved; otherwise
        // nothing is written. Loading the settings afresh keeps the other burn settings at their
        // stored values.
        if (auto settings = LDiskBurnSettings::LoadDefault(); settings.loadEject == IsChecked(kNoLoadEject)) {
            settings.loadEject = !settings.loadEject;
            settings.Save();
        }
        return true;
    }

    // A picked folder is tested at once, and the text is replaced only if it passes. The setting
    // waits for OnOK, which tests again because the field can also be typed into.
    void BrowseTempFolder()
    {
        const std::optional<std::string> folder = ShowChooseFolderDialog(
            this, {.title = "Temporary File location", .initialFolder = kTempFolderSetting.Get()});
        if (folder && CheckFolder(*folder))
            SetItemText(kFolder, *folder);
    }

    bool CheckFolder(const std::string& folder)
    {
        // Existence does not prove that files can be written there, so a temporary folder is
        // created as a trial. IsFolder goes first, so that no trial is made in a path that does
        // not exist. The temporary object is destroyed as soon as the condition has been
        // evaluated.
        if (IsFolder(folder) && TemporaryFolder(folder, "probe"))
            return true;
        ShowBubbleTip(kBrowse, "The selected folder is read-only or does not exist, please select another folder",
                      "Invalid Folder");
        return false;
    }
};

} // namespace

bool RunOptionsDialog(LWindow* parent)
{
    return OptionsDialog().Run(parent);
}

} // namespace tolvane
