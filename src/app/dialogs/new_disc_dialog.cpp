/*
 * Asks for the kind of disc and its name, starting from the stored type and the label saved for
 * it. Clicking a type brings in that type's label. OnOK checks the name before it stores anything,
 * so a refused name changes no setting.
 */
#include "app/dialogs/new_disc_dialog.h"

#include "app/app_settings.h"
#include "app/compilation/disc_types.h"
#include "app/dialogs/standard_dialog.h"
#include "app/dialogs/volume_label.h"

namespace tolvane {
namespace {

enum ControlId { kTypeGroup = 102, kFirstType = 103, kName = 111, kNameCaption = 112, kNeverAgain = 113 };

struct DiscChoice {
    int id;
    CompilationType type;
    std::string_view caption;
    std::string_view tip;
};

// The ids must run from kFirstType without a gap, since the row and the click test are derived
// from them. Id 110 gives y = 40 + 26 * 7 = 222, the last row above the name at 250. A ninth type
// would land at 248, on the name's row, and its id would be that of kName.
constexpr DiscChoice kChoices[] = {
    {103, CompilationType::AudioCd, "Audio CD", "Burn a standard audio CD playable in a stereo/CD Player"},
    {104, CompilationType::Mp3Cd, "MP3 CD",
     "Burn a CD of MP3 audio files playable on a device supporting MP3 playback."},
    {105, CompilationType::Mp3Dvd, "MP3 DVD", ""},
    {106, CompilationType::DataCdIso, "Data CD",
     "Burn a data CD for files readable on a PC. You can also create a MP3 CD this way"},
    {107, CompilationType::VideoDvd, "Video DVD",
     "Burn a video DVD for a movie playable on a standalone DVD player. This does not author the video files"},
    {108, CompilationType::DataDvdIso, "Data DVD",
     "Burn a data DVD for files readable on a PC or even a DVD Player. This does not create DVD Videos"},
    {109, CompilationType::VideoBluRay, "Video Blu-ray (BD)",
     "Burn a video Blu-ray for a movie playable on a standalone Blu-ray player."},
    {110, CompilationType::DataBluRayIso, "Data Blu-ray (BD)",
     "Burn a data Blu-ray for files readable on a PC or a Blu-ray Player."},
};

// The dialog offers each data disc with one file system only.
CompilationType GetOfferedType(CompilationType type)
{
    // Types that are not data, or cannot be compiled, pass unchanged. The others become the
    // ISO/Joliet type of the same media class, because kChoices lists no other data types and
    // OnInit would find no button to check.
    if (GetDiscKind(type) != DiscKind::Data || !IsCompilableType(type))
        return type;
    return GetDataDiscType(GetCompilationMediaClass(type), DataFileSystem::IsoJoliet);
}

class NewDiscDialog final : public StandardDialog {
public:
    // The 26 extra units of height at start-up make room for the check box, which is created only
    // then.
    explicit NewDiscDialog(bool atStartup)
        : StandardDialog({.title = "Select a New Disc to Burn",
                          .width = 392,
                          .height = atStartup ? 357 : 331,
                          .helpTopic = "wizarddlg",
                          .okText = "Create"}),
          m_atStartup(atStartup)
    {}

private:
    void CreateControls() override
    {
        AddGroupBox(kTypeGroup, "What type of disc are you burning", kLeft, 14, WidthFrom(kLeft), 270);
        for (const DiscChoice& choice : kChoices) {
            AddRadioButton(choice.id, choice.caption, kGroupLeft, 40 + 26 * (choice.id - kFirstType), 330, kLineHeight);
            SetControlToolTip(choice.id, choice.tip);
        }
        AddLabel(kNameCaption, "Name of the Disc:", kGroupLeft, 250, 162);
        AddTextInput(kName, {}, 200, 250, 160);
        SetControlToolTip(kName, "The name of the Disc (16 characters)");
        if (m_atStartup)
            AddCheckBox(kNeverAgain, "Do not show this window again", kLeft, 292, WidthFrom(kLeft), kLineHeight);
    }

    void OnInit() override
    {
        const CompilationType type = GetOfferedType(kDiscTypeSetting.Get());
        for (const DiscChoice& choice : kChoices)
            SetButtonCheck(choice.id, choice.type == type);
        SetItemText(kName, LoadSavedDiscLabel(type));
    }

    void OnCommand(int command, intptr_t extra) override
    {
        // Ids 103 to 110 are the type buttons. When the chosen type has no saved label, the name
        // already in the field stays.
        if (command < kFirstType || command >= kFirstType + std::ssize(kChoices))
            StandardDialog::OnCommand(command, extra);
        else if (const std::string label = LoadSavedDiscLabel(ChosenType()); !label.empty())
            SetItemText(kName, label);
    }

    // kFirstType is also the id of Audio CD, the one type that can do without a name.
    void UpdateControls() override { EnableControls({kName, kNameCaption}, !IsChecked(kFirstType)); }

    bool OnOK() override
    {
        const CompilationType type = ChosenType();
        const std::string label = TrimSpaces(GetItemText(kName));
        // Trimming comes first, so a name of spaces counts as empty. An audio CD may go without a
        // name, but one that is still in its disabled field is checked and stored like any other.
        const bool mayStayEmpty = type == CompilationType::AudioCd && label.empty();
        if (!mayStayEmpty && !ReadLabelInput(*this, kName))
            return false;

        if (IsChecked(kNeverAgain))
            kShowNewDiscDialogSetting.Set(false);
        // The label is stored twice: as that of the current disc, and under its type, so that
        // choosing this type later can bring it back.
        kDiscTypeSetting.Set(type);
        kDiscLabelSetting.Set(label);
        SaveDiscLabelForType(type, label);
        return true;
    }

    CompilationType ChosenType() const
    {
        for (const DiscChoice& choice : kChoices) {
            if (IsChecked(choice.id))
                return choice.type;
        }
        // Reached when no button is checked, as after OnInit met a stored type that kChoices does
        // not list.
        return CompilationType::AudioCd;
    }

    bool m_atStartup;
};

} // namespace

bool RunNewDiscDialog(LWindow* parent, bool atStartup)
{
    return NewDiscDialog(atStartup).Run(parent);
}

} // namespace tolvane
