/*
 * Lets the user make a data disc bootable by naming a file of boot sectors, or by extracting one
 * from another disc. The tick and the path stay in the controls until OnOK has checked them, and
 * only then reach the caller's settings and the store. Extraction uses the stored settings to pass
 * on the source drive, so it puts the caller's settings back in the store when it ends.
 */
#include "app/dialogs/advanced_burn_dialog.h"

#include "app/app_settings.h"
#include "app/dialogs/select_drive_dialog.h"
#include "app/dialogs/standard_dialog.h"
#include "app/jobs/drive_tasks.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/path.h"
#include "base/scope_exit.h"
#include "gui/controls/file_panels.h"

namespace tolvane {
namespace {

enum ControlId { kBootable = 101, kNote = 102, kPath = 103, kPathCaption = 104, kBrowse = 105, kExtract = 106 };

FilePanel MakeBootImagePanel(std::string title, std::string folder)
{
    return {.title = std::move(title),
            .folder = std::move(folder),
            .filter = {{"Image Files", "*.iso;*.img;*.ima;*.bin"}},
            .defaultExtension = "iso"};
}

class AdvancedBurnDialog final : public StandardDialog {
public:
    AdvancedBurnDialog(Messages& messages, LDiskBurnSettings& settings, CompilationType type)
        : StandardDialog({.title = "Advanced Options",
                          .width = 560,
                          .height = 241,
                          .helpTopic = "advancedsettings",
                          .hasSeparator = true}),
          m_messages(messages), m_settings(settings), m_type(type)
    {}

private:
    void CreateControls() override
    {
        AddCheckBox(kBootable, "Make the Disc Bootable", kLeft, 14, WidthFrom(kLeft), kLineHeight);
        AddLabel(kNote,
                 "This is the file of boot sectors. It varies depending on the operating system you wish to boot "
                 "into.\nYou still need to ensure the operating system is present on the disc by adding the needed "
                 "files.",
                 kLeft, 40, WidthFrom(kLeft), 76);
        AddLabel(kPathCaption, "Boot Sectors File:", kLeft, 122, 130);
        AddTextInput(kPath, {}, 152, 122, 352);
        AddPushButton(kBrowse, "...", 512, 122, 32, kLineHeight);
        AddPushButton(kExtract, "Extract Boot Sectors from an existing disc", 152, 154, WidthFrom(152), kLineHeight);

        SetButtonCheck(kBootable, m_settings.bootable);
        SetItemText(kPath, m_settings.bootableSectors);
    }

    // The extract button is not in this list, so boot sectors can be saved to a file without
    // making this disc bootable.
    void UpdateControls() override { EnableControls({kNote, kPath, kPathCaption, kBrowse}, IsChecked(kBootable)); }

    void OnCommand(int command, intptr_t extra) override
    {
        if (command == kBrowse)
            Browse();
        else if (command == kExtract)
            ExtractBootSectors();
        else
            StandardDialog::OnCommand(command, extra);
    }

    bool OnOK() override
    {
        const std::string path = GetItemText(kPath);
        const bool bootable = IsChecked(kBootable);
        // The path is checked only when it will be used; without the tick, a path to a missing
        // file is stored as it stands.
        if (bootable && !IsRegularFile(path)) {
            m_messages.ShowError("Boot sectors file cannot be found, please check the filename.");
            return false;
        }
        // This is a notice whose answer is not looked at: the settings are stored after it in any
        // case. The compilation's type is not changed in this dialog.
        if (bootable && !GetCompilationFileSystems(m_type).iso9660) {
            m_messages.Ask({.text = "A pure UDF disc cannot be made bootable. The disc compilation will be changed to "
                                    "Hybrid to support burning.",
                            .style = AlertStyle::Warning});
        }
        // Written only after the checks, so a refused OK leaves the caller's settings as they
        // were.
        m_settings.bootable = bootable;
        m_settings.bootableSectors = path;
        m_settings.Save();
        return true;
    }

    void Browse()
    {
        FilePanel panel = MakeBootImagePanel("Select the boot sector file", GetFolderPath(GetItemText(kPath)));
        if (const std::optional<std::string> path = ShowOpenFileDialog(this, panel))
            SetItemText(kPath, *path);
    }

    // The guard runs on each way out, also after a cancelled panel, and must outlive
    // SaveBootSectors, which is given no drive. What it saves is m_settings, which still holds the
    // target drive and not yet what was typed into this dialog.
    void ExtractBootSectors()
    {
        // The drive to read from takes the target's place in the stored settings.
        const ScopeExit restoreTarget([this] { m_settings.Save(); });
        if (!ChooseSourceDisc())
            return;

        FilePanel panel =
            MakeBootImagePanel("Boot Sector File", GetFolderSetting(kImageFolderSetting, GetDocumentsFolder()));
        const std::optional<std::string> path = ShowSaveFileDialog(this, panel);
        if (!path)
            return;
        // Remembered as soon as a file is chosen, even if the extraction then fails.
        kImageFolderSetting.Set(panel.folder);

        // Success fills in the path but does not tick kBootable. A cancelled extraction ends
        // without a message, and any other failure shows one.
        if (const BurnErrorCode outcome = SaveBootSectors(m_messages, *path); !outcome.Failed())
            SetItemText(kPath, *path);
        else if (outcome.IsNot(BurnError::Cancelled))
            m_messages.ShowError("Error extracting the sectors");
    }

    bool ChooseSourceDisc()
    {
        if (!RunSelectDriveDialog(m_messages, DriveRole::Source, "Select drive to read from"))
            return false;
        // The drive comes from freshly loaded settings, where the drive dialog has just stored it;
        // m_settings.drive is still the target.
        return ReadSourceDisc(
                   m_messages, LDiskBurnSettings::LoadDefault().drive,
                   {.blank = "The source disc is blank so an ISO image of the boot sectors cannot be created"})
            .has_value();
    }

    Messages& m_messages;
    // The caller's object, not a copy. It must outlive the dialog.
    LDiskBurnSettings& m_settings;
    CompilationType m_type;
};

} // namespace

bool RunAdvancedBurnDialog(Messages& messages, LDiskBurnSettings& settings, CompilationType type)
{
    return AdvancedBurnDialog(messages, settings, type).Run(messages.Parent());
}

} // namespace tolvane
