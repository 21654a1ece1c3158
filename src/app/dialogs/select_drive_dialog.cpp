/*
 * Lets the user choose a drive by name and stores its index in the burner list in the default burn
 * settings. When the role is to read, all listed drives are offered; otherwise only those that can
 * write.
 */
#include "app/dialogs/select_drive_dialog.h"

#include "app/dialogs/standard_dialog.h"
#include "app/jobs/drive_tasks.h"
#include "burn/device/burner_list.h"

namespace tolvane {
namespace {

class SelectDriveDialog final : public StandardDialog {
public:
    SelectDriveDialog(DriveRole role, std::string_view title)
        : StandardDialog({.title = std::string(title.empty() ? "Please Select the Drive to Use" : title),
                          .width = 640,
                          .height = 147,
                          .helpTopic = "selectburnerdlg",
                          .hasSeparator = true}),
          m_role(role)
    {}

private:
    enum ControlId { kMessage = 102, kDrives = 103, kCaption = 104 };

    void CreateControls() override
    {
        constexpr int kFieldLeft = 120;
        AddLabel(kMessage,
                 m_role == DriveRole::Source ? "Select the drive to read from."
                                             : "Please select the drive to use for burning your discs.",
                 kLeft, 14, WidthFrom(kLeft), 38);
        AddLabel(kCaption, "Burner:", kLeft, 56, kFieldLeft - kControlGap - kLeft);
        AddPullDownList(kDrives, kFieldLeft, 56, WidthFrom(kFieldLeft), kLineHeight);
    }

    void OnInit() override
    {
        // Counts the skipped burners too, so an item's data is the index in the burner list and
        // not its position. With a reader first and a writer second, the list for burning has one
        // item, at position 0 with data 1.
        LItemData drive = 0;
        for (const Burner& burner : GetBurnerList().burners) {
            if (m_role == DriveRole::Source || burner.capabilities.CanWriteAnything())
                AddPullDownItemWithData(kDrives, burner.name, drive);
            ++drive;
        }
        // The stored drive may be missing from the list. The last item is then selected, or with
        // an empty list position -1, which is none.
        const int stored = FindPullDownItemByData(kDrives, LItemData(m_settings.drive));
        SelectPullDownItem(kDrives, stored >= 0 ? stored : GetPullDownCount(kDrives) - 1);
        if (GetPullDownCount(kDrives) == 0) {
            SetStaticText(kMessage, "No Burner Drive was detected. Please check your connections and try again.");
            SetStaticTextColor(kMessage, kWarningColor);
            EnableControls({kDrives, kCaption}, false);
        }
    }

    bool OnOK() override
    {
        const int selection = GetPullDownSelection(kDrives);
        // Without a selection, as when no drive was found, kImageFileDrive is stored.
        m_settings.drive = selection < 0 ? kImageFileDrive : int(GetPullDownItemData(kDrives, selection));
        m_settings.Save();
        return true;
    }

    DriveRole m_role;
    // Loaded as a whole, so that saving after a change of drive carries the other settings along.
    LDiskBurnSettings m_settings = LDiskBurnSettings::LoadDefault();
};

} // namespace

// Searches again if there is no current burner or if a device answers at the index just past the
// list: with two burners known, index 2 is tried. This must precede the dialog, whose OnInit reads
// the list once.
bool RunSelectDriveDialog(Messages& messages, DriveRole role, std::string_view title)
{
    // A drive may have been plugged in, of which no disc event tells.
    if (const BurnerList& list = GetBurnerList(); !list.current || CopyBurnerDeviceByIndex(int(list.burners.size())))
        LocateBurners(messages);
    return SelectDriveDialog(role, title).Run(messages.Parent());
}

} // namespace tolvane
