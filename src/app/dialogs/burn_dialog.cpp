/*
 * Asks how a disc is to be burned or written to an image file, and stores the answers. BurnDialog
 * builds and checks what all types share, and calls its three virtual methods for the controls
 * that AudioBurnDialog and DataBurnDialog add. A target is known by its index in the shared burner
 * list, or by kImageFileDrive. RunBurnDialog scans the drives before a dialog opens, since the
 * lists of targets and speeds are filled from that scan. Choices are gathered in a copy of the
 * settings and reach the caller's object only when each check has passed.
 */
#include "app/dialogs/burn_dialog.h"

#include "app/compilation/disc_types.h"
#include "app/dialogs/advanced_burn_dialog.h"
#include "app/dialogs/burn_target_checks.h"
#include "app/dialogs/standard_dialog.h"
#include "app/dialogs/volume_label.h"
#include "app/dialogs/write_speeds.h"
#include "app/jobs/drive_tasks.h"
#include "base/format.h"

#include <cmath>

namespace tolvane {
namespace {

constexpr int kLongestPause = 99;

// Why the disc in the drive is of no use for this burn; empty when it may be.
std::string FindHindrance(MediaType media, CompilationType type)
{
    // Compatibility is asked first, so the text for an empty drive appears only where
    // IsMediaCompatible refuses MediaType::NoDisc.
    if (IsMediaCompatible(media, type))
        return {};
    return media == MediaType::NoDisc ? "No Disc in Drive"
                                      : FormatString("Unsuitable disc: %s", GetMediaTypeName(media));
}

// The controls and checks that every kind of disc has.
class BurnDialog : public StandardDialog {
protected:
    // The derived classes number their own controls from 115 on and must keep clear of these
    // values. They may repeat each other's, as a dialog is only ever one of the two. A field's id
    // must be its number's id plus one, as with kCopies and kCopiesField, because AddNumber relies
    // on it.
    enum ControlId {
        kTargetCaption = 104,
        kTarget = 105,
        kOptionsGroup = 106,
        kSpeed = 107,
        kSpeedCaption = 108,
        kCopies = 109,
        kCopiesField = 110,
        kCopiesCaption = 111,
        kOverburn = 113,
        kErase = 114,
        kDiscNote = 130,
        kTargetChanged = 1001,
        kDiscChanged = 5020,
    };

    static constexpr int kFieldLeft = 240;
    // The next row after kErase: the options stand 26 apart, at 140, 166 and 192.
    static constexpr int kOwnControlsTop = 192;

    BurnDialog(Messages& messages, LDiskBurnSettings& settings, BurnRequest& request, int height, int ejectButton)
        : StandardDialog({.title = FormatString("%s %s", request.titlePrefix, GetCompilationTypeName(request.type)),
                          .width = 640,
                          .height = height,
                          .helpTopic = "burn_settings",
                          .hasSeparator = true,
                          .extraButton = ejectButton}),
          m_messages(messages), m_settings(settings), m_request(request), m_ejectButton(ejectButton)
    {}

    // Adds the controls from kOwnControlsTop on, and returns the bottom of the group of options.
    virtual int AddOwnControls() = 0;
    // `burner` is null when the target is no drive in the burner list, as with an image file.
    virtual void UpdateOwnControls(const Burner* burner) = 0;
    // False keeps the dialog open.
    virtual bool ReadOwnControls(LDiskBurnSettings& chosen) = 0;

    // A new target only needs its own speeds, while a disc that comes or goes calls for a new
    // scan. What is not handled here must go on to StandardDialog.
    void OnCommand(int command, intptr_t extra) override
    {
        if (command == kTargetChanged)
            FillSpeeds();
        else if (command == kDiscChanged)
            Rescan();
        else if (command == m_ejectButton)
            EjectDisc();
        else
            StandardDialog::OnCommand(command, extra);
    }

    void AddOption(int id, std::string_view text, int y)
    {
        AddCheckBox(id, text, kGroupLeft, y, WidthFrom(kGroupLeft, kGroupLeft), kLineHeight);
    }

    // The caption ends one control gap before the field column whatever `x` is, so an indented
    // caption gets narrower and does not run into its field.
    void AddCaption(int id, std::string_view text, int y, int x = kGroupLeft)
    {
        AddLabel(id, text, x, y, kFieldLeft - kControlGap - x);
    }

    // The tip is set on `id` and on `id + 1`, so that it shows over both parts of the input. The
    // id after `id` must therefore be left for the field.
    void AddNumber(int id, int y, int minimum, int maximum, int value, std::string_view tip)
    {
        AddUpDownInput(id, {.digitsOnly = true}, kFieldLeft, y, 80);
        SetUpDownRange(id, minimum, maximum);
        SetUpDownValue(id, value);
        SetControlToolTip(id, tip);
        SetControlToolTip(id + 1, tip);
    }

    Messages& m_messages;
    LDiskBurnSettings& m_settings;
    BurnRequest& m_request;

private:
    // Final, so that a derived class can add controls only through AddOwnControls. Its controls
    // come before the group box because the box's height depends on the bottom it returns: 224 -
    // 48 = 176 for audio, 270 - 48 = 222 for the others.
    void CreateControls() final
    {
        constexpr int kGroupTop = 48;
        constexpr int kNoteLeft = 370;
        AddCaption(kTargetCaption, "Burner Drive:", 14, kLeft);
        AddPullDownList(kTarget, kFieldLeft, 14, WidthFrom(kFieldLeft), kLineHeight);
        AddCaption(kSpeedCaption, "Write Speed:", 76);
        AddPullDownList(kSpeed, kFieldLeft, 76, 120, kLineHeight);
        AddStaticTextAt(kDiscNote, "", {.alignment = LTextAlignment::Right}, kNoteLeft, 76,
                        WidthFrom(kNoteLeft, kGroupLeft), kLineHeight);
        SetStaticTextColor(kDiscNote, kWarningColor);
        AddCaption(kCopiesCaption, "Copies to Burn:", 108);
        AddNumber(kCopies, 108, 1, kMostCopies, m_settings.copies, "Burn this many copies of the disc, all identical");
        AddOption(kOverburn, "Use overburning (5-10% more data but possible errors)", 140);
        AddOption(kErase, "Erase rewritable discs if they are not blank", 166);
        const int groupBottom = AddOwnControls();
        AddGroupBox(kOptionsGroup, "Disc Options:", kLeft, kGroupTop, WidthFrom(kLeft), groupBottom - kGroupTop);
        AddPushButtonAutoSize(m_ejectButton, "Eject Disc");
    }

    void OnInit() final
    {
        static constexpr ControlToolTip kTips[] = {
            {kTarget, "The drive you wish to burn with. Only valid burners for the type of disc you have selected will "
                      "be listed"},
            {kSpeed, "This is the speed at which you wish to burn. By default it will burn at the maximum possible "
                     "speed for the drive and media loaded. Otherwise it will list the valid speeds for the drive and "
                     "media"},
            {kErase, "If you have a Rewritable disc loaded then selecting this option will erase the disc before "
                     "burning"},
            {kOverburn, "Burn as much as possible to the disc, ignoring the maximum reported size. For some media you "
                        "can burn up to 10% more data"},
        };
        SetToolTips(kTips);
        // Where the program asks before overwriting, the box starts without its tick even if
        // erasing was stored.
        SetButtonCheck(kErase, m_settings.eraseRewritable && !AsksBeforeOverwriting());
        SetButtonCheck(kOverburn, m_settings.overburn);
        SetPullDownSelectionCommand(kTarget, kTargetChanged);
        SetVolumeAppearedCommand(kDiscChanged);
        SetVolumeDisappearedCommand(kDiscChanged);
        // Targets come first, as the speeds are listed for the selected burner.
        FillTargets();
        FillSpeeds();
    }

    void UpdateControls() final
    {
        const Burner* burner = SelectedBurner();
        EnableControls({kOverburn, kCopies, kCopiesField, kCopiesCaption, kSpeed, kSpeedCaption}, burner != nullptr);
        // Erasing makes sense only for a rewritable disc with something on it. The tick itself is
        // not cleared here, and OnOK reads it whether or not the box is enabled.
        EnableControl(kErase, burner && IsRewritableMedia(burner->mediaType) && !burner->blank);
        EnableControl(m_ejectButton, burner && burner->mediaType != MediaType::NoDisc);
        // Without a burner there is no hindrance, so OK stays enabled for creating an image.
        const std::string hindrance = burner ? FindHindrance(burner->mediaType, m_request.type) : "";
        SetStaticText(kDiscNote, hindrance);
        EnableControl(kCommandOk, hindrance.empty());
        SetButtonText(kCommandOk, burner ? "Burn" : "Create Image");
        UpdateOwnControls(burner);
        ArrangeButtons();
    }

    // Works on a copy, so that a failed check keeps the dialog open with the caller's settings
    // untouched. The derived class reads its controls first, and its refusal ends the method
    // before the shared ones are looked at.
    bool OnOK() final
    {
        LDiskBurnSettings chosen = m_settings;
        if (!ReadOwnControls(chosen))
            return false;
        chosen.drive = SelectedDrive();
        chosen.speed = SelectedSpeed();
        chosen.eraseRewritable = IsChecked(kErase);
        chosen.overburn = IsChecked(kOverburn);
        // The number is taken raw and checked here, so that a value outside the range is answered
        // with a tip at the field.
        chosen.copies = GetUpDownRawValue(kCopies);
        if (chosen.copies < 1 || chosen.copies > kMostCopies) {
            ShowBubbleTip(kCopies, "You must pick a valid number of copies greater than zero and less than 100");
            return false;
        }
        // An image file needs neither a loaded disc nor the space check that CheckBurner makes.
        if (chosen.drive != kImageFileDrive && !CheckBurner(chosen))
            return false;
        m_settings = chosen;
        m_settings.Save();
        return true;
    }

    bool CheckBurner(LDiskBurnSettings& chosen)
    {
        // This has to come before the burner is copied below, or the checks would judge the disc
        // by the older scan. The drive and speed in `chosen` were read earlier and are not changed
        // by the speed list being filled anew.
        if (chosen.loadEject)
            Rescan();
        // A copy, as the list may be scanned again while a question is open. A drive that has gone has no disc.
        const Burner burner = SelectedBurner() ? *SelectedBurner() : Burner();
        return CheckLoadedDisc(m_messages, burner, m_request.type, chosen) &&
               CheckTemporarySpace(m_messages, m_request.temporaryBytes);
    }

    void FillTargets()
    {
        const CompilationType type = m_request.type;
        // Counts the burners that are left out as well, because the number stored with an item is
        // an index into the whole burner list. If the second of three drives cannot write this
        // type, the items carry 0 and 2.
        LItemData drive = 0;
        for (const Burner& burner : GetBurnerList().burners) {
            const DriveCapabilities& can = burner.capabilities;
            if (type == CompilationType::IsoDisc ? can.CanWriteAnything()
                                                 : can.CanWrite(GetCompilationMediaClass(type)))
                AddPullDownItemWithData(kTarget, burner.name, drive);
            ++drive;
        }
        // Audio CDs are offered drives only.
        if (type != CompilationType::AudioCd)
            AddPullDownItemWithData(kTarget, "Image File", kImageFileDrive);

        // The stored drive may be one that cannot write this disc, such as the reader that a copy came from.
        SelectPullDownItem(kTarget, std::max(FindPullDownItemByData(kTarget, LItemData(m_settings.drive)), 0));
    }

    // Keeps the chosen speed where the new list has it.
    void FillSpeeds()
    {
        // The list is empty on the first call, which takes the stored speed; later calls take what
        // the user has selected.
        const double speed = GetPullDownCount(kSpeed) > 0 ? SelectedSpeed() : m_settings.speed;
        ClearPullDown(kSpeed);
        // Must stay the first item: SelectedSpeed takes position 0 for the maximum, and a speed
        // that is not found below falls back to it.
        AddPullDownItem(kSpeed, "[MAX]");
        for (const int tenths : ListWriteSpeeds(SelectedBurner(), m_request.type))
            AddPullDownItemWithData(kSpeed, FormatWriteSpeed(tenths), LItemData(tenths));
        // Items carry tenths, so a speed of 2.4 looks for 24. Rounding is needed because the
        // product of a fraction and 10 need not be a whole number.
        SelectPullDownItem(kSpeed, std::max(FindPullDownItemByData(kSpeed, LItemData(std::lround(speed * 10))), 0));
    }

    // A disc event can arrive in the middle of a scan, or of a job that has the drive.
    void Rescan()
    {
        if (m_messages.IsBusy())
            return;
        // The scan must come first, as FillSpeeds reads the selected burner from the list it
        // renews.
        LocateBurners(m_messages);
        FillSpeeds();
    }

    void EjectDisc()
    {
        const int drive = SelectedDrive();
        m_messages.RunTask("Eject Disc from Drive", [&](LTaskContext&) {
            return EjectOrCloseTray(drive, TrayAction::Eject) ? TaskResult::Done : TaskResult::Failed;
        });
        // Follows success and failure alike, so the speeds and the note about the disc rest on a
        // new scan.
        Rescan();
    }

    int SelectedDrive() const
    {
        const int selection = GetPullDownSelection(kTarget);
        // With nothing selected, as in an empty list, the answer is the image file and not a
        // drive.
        return selection < 0 ? kImageFileDrive : int(GetPullDownItemData(kTarget, selection));
    }

    // The pointer leads into the shared burner list, so it must not be kept across a scan. The
    // cast to size_t turns a negative drive into a number beyond the list, which lets one
    // comparison cover both ends.
    const Burner* SelectedBurner() const
    {
        const std::vector<Burner>& burners = GetBurnerList().burners;
        const auto drive = size_t(SelectedDrive());
        return drive < burners.size() ? &burners[drive] : nullptr;
    }

    double SelectedSpeed() const
    {
        const int selection = GetPullDownSelection(kSpeed);
        // Position 0 is "[MAX]" and a negative one means no selection; both give kMaximumSpeed.
        // Otherwise tenths become a speed again, 24 giving 2.4.
        return selection > 0 ? double(GetPullDownItemData(kSpeed, selection)) / 10 : kMaximumSpeed;
    }

    int m_ejectButton;
};

// Adds finalising and the pause between tracks. A pause of the user's choice needs a session
// written at once, which in turn needs a finalised disc and a drive that can do it.
class AudioBurnDialog final : public BurnDialog {
public:
    AudioBurnDialog(Messages& messages, LDiskBurnSettings& settings, BurnRequest& request)
        : BurnDialog(messages, settings, request, 401, kEject)
    {}

private:
    enum ControlId {
        kFinalize = 115,
        kPauseGroup = 116,
        kDefaultPause = 117,
        kSessionAtOnce = 118,
        kPause = 119,
        kPauseField = 120,
        kPauseCaption = 121,
        kEject = 123,
    };

    int AddOwnControls() override
    {
        static constexpr ControlToolTip kTips[] = {
            {kFinalize, "If this is not checked you may add audio tracks at a later time, some players will not "
                        "recognize the disc. If checked you cannot add more tracks but most players can play the disc "
                        "properly"},
            {kSessionAtOnce, "You can select this to choose an arbitrary pause between tracks (0 for no pause). Please "
                             "note some older drives will fail to burn if you select this."},
            {kDefaultPause, "For audio CDs this will put a 2 second pause between audio tracks"},
        };
        const int rowWidth = WidthFrom(kGroupLeft, kGroupLeft);
        AddOption(kFinalize, "Finalize Disc", kOwnControlsTop);
        AddGroupBox(kPauseGroup, "", kLeft, 234, WidthFrom(kLeft), 100);
        AddRadioButton(kDefaultPause, "Use default track pause", kGroupLeft, 246, rowWidth, kLineHeight);
        AddRadioButton(kSessionAtOnce, "Burn Session At Once to customize pause", kGroupLeft, 272, rowWidth,
                       kLineHeight);
        AddCaption(kPauseCaption, "Track Pause (seconds):", 300, kGroupLeft + 22);
        // The input takes whole seconds, so a fraction in the stored pause is cut off.
        AddNumber(kPause, 300, 0, kLongestPause, int(m_settings.audioPause), "The actual track pause");
        SetToolTips(kTips);

        SetButtonCheck(kFinalize, m_settings.finalize);
        SetButtonCheck(m_settings.sessionAtOnce ? kSessionAtOnce : kDefaultPause, true);
        // Only kFinalize lies in the shared group; the pause has a group of its own, which begins
        // ten units lower, at 234.
        return 224;
    }

    // A session that is written at once is always finalised, so each of the two options holds the other.
    void UpdateOwnControls(const Burner* burner) override
    {
        const bool possible = IsChecked(kFinalize) && (!burner || burner->capabilities.sessionAtOnce);
        // Comes before the lines below, which read the radio button again: falling back to the
        // default pause frees kFinalize and disables the pause field in the same pass. Without it,
        // a change to a drive that cannot write a session at once would leave that choice
        // selected.
        if (!possible)
            SetButtonCheck(kDefaultPause, true);
        EnableControl(kSessionAtOnce, possible);
        EnableControl(kFinalize, !IsChecked(kSessionAtOnce));
        EnableControls({kPause, kPauseField, kPauseCaption}, IsChecked(kSessionAtOnce));
    }

    bool ReadOwnControls(LDiskBurnSettings& chosen) override
    {
        // The pause is stored even when the default pause is selected, so the number is there
        // again the next time.
        chosen.audioPause = GetUpDownValue(kPause);
        chosen.finalize = IsChecked(kFinalize);
        chosen.sessionAtOnce = IsChecked(kSessionAtOnce);
        return true;
    }
};

// Serves each type but audio CDs, so video discs and ready images come here too. The label and the
// advanced button therefore depend on the type.
class DataBurnDialog final : public BurnDialog {
public:
    // The label is edited as a copy, and a cancelled dialog leaves the one in the request alone.
    DataBurnDialog(Messages& messages, LDiskBurnSettings& settings, BurnRequest& request)
        : BurnDialog(messages, settings, request, 341, kEject), m_label(request.label)
    {}

    const std::string& Label() const { return m_label; }

private:
    enum ControlId { kVerify = 115, kLabelCaption = 119, kLabel = 120, kAdvanced = 121, kEject = 122 };

    int AddOwnControls() override
    {
        constexpr int kLabelTop = 228;
        constexpr int kAdvancedWidth = 110;
        AddOption(kVerify, "Verify burned content is correct after burning", kOwnControlsTop);
        SetButtonCheck(kVerify, m_settings.verify);
        SetControlToolTip(kVerify,
                          "After the disc is burned it will be read to check to see all the data is correctly present");

        const bool isImage = m_request.type == CompilationType::IsoDisc;
        // A request without a label gets no label row at all, and kLabel then does not exist.
        // ReadOwnControls tests for the same case before it reads the field.
        if (!m_label.empty()) {
            AddCaption(kLabelCaption, "Disc Label:", kLabelTop);
            AddTextInput(kLabel, {}, kFieldLeft, kLabelTop, 240);
            SetItemText(kLabel, m_label);
            SetTextLimit(kLabel, kMaxLabelBytes);
            SetControlToolTip(
                kLabel, "This is the label/name of the disc that will be shown when you load the disc into a drive");
            // An image shows its label but does not let it be edited.
            EnableControls({kLabel, kLabelCaption}, !isImage);
        }
        if (!isImage && GetDiscKind(m_request.type) == DiscKind::Data) {
            // WidthFrom gives a position here: the width that remains beside the button and the
            // right margin is where the button begins.
            AddPushButton(kAdvanced, "Advanced...", WidthFrom(kAdvancedWidth, kGroupLeft), kLabelTop, kAdvancedWidth,
                          kLineHeight);
        }
        return 270;
    }

    void OnCommand(int command, intptr_t extra) override
    {
        // Gets the caller's settings themselves, so options confirmed there stay changed and
        // stored even if this dialog is then cancelled. OnOK copies m_settings afterwards and so
        // carries them along.
        if (command == kAdvanced)
            RunAdvancedBurnDialog(m_messages, m_settings, m_request.type);
        else
            BurnDialog::OnCommand(command, extra);
    }

    void UpdateOwnControls(const Burner* burner) override { EnableControl(kVerify, burner != nullptr); }

    // An image keeps the label that it has. Any other label is held to the rules, also one that a project brought
    // and that the user has not touched.
    bool ReadOwnControls(LDiskBurnSettings& chosen) override
    {
        chosen.verify = IsChecked(kVerify);
        if (m_request.label.empty() || m_request.type == CompilationType::IsoDisc)
            return true;
        // A refused label returns no value: m_label keeps its text and the false result holds the
        // dialog open.
        const std::optional<std::string> label = ReadLabelInput(*this, kLabel);
        m_label = label.value_or(m_label);
        return label.has_value();
    }

    std::string m_label;
};

} // namespace

bool RunBurnDialog(Messages& messages, LDiskBurnSettings& settings, BurnRequest& request)
{
    // Each burn starts as not bootable, whatever was stored; only the advanced options can turn it
    // on again for this one. The path of the boot sectors is kept.
    settings.bootable = false;
    // Has to run before either dialog is made, since the target list is filled from this scan.
    LocateBurners(messages);
    const auto cancelled = [&] {
        messages.CountCancel();
        return false;
    };
    if (request.type == CompilationType::AudioCd)
        return AudioBurnDialog(messages, settings, request).Run(messages.Parent()) || cancelled();

    // Only a notice: the dialog opens all the same, and an image file can still be chosen as the
    // target.
    if (GetCompilationMediaClass(request.type) == MediaClass::BluRay)
        NoteMissingBluRayBurner(messages);
    DataBurnDialog dialog(messages, settings, request);
    if (!dialog.Run(messages.Parent()))
        return cancelled();
    // The request takes the new label only after OK; with no label or with an image it gets back
    // the one it had.
    request.label = dialog.Label();
    return true;
}

} // namespace tolvane
