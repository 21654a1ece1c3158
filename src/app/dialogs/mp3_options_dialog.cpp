/*
 * Shows the encoder's settings in controls and changes the caller's object only once the new
 * values have passed validation. OnInit fills the lists before it shows the settings, because a
 * selection needs its items. UpdateControls enables the controls of the chosen bitrate mode and
 * forces mono at low rates. OnOK reads the controls into a copy, checks it, and then assigns and
 * saves it.
 */
#include "app/dialogs/mp3_options_dialog.h"

#include "app/dialogs/standard_dialog.h"
#include "base/product.h"
#include "base/text.h"
#include "services/usage/web_links.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr int kHelpArticle = 10095;

enum ControlId {
    kBitRateGroup = 101,
    kConstant = 102,
    kBitRate = 104,
    kBitRateCaption = 105,
    kHighQuality = 106,
    kVariable = 107,
    kMinimum = 109,
    kMinimumCaption = 110,
    kMaximum = 111,
    kMaximumCaption = 112,
    kQuality = 113,
    kQualityCaption = 114,
    kOtherGroup = 115,
    kChannelMode = 116,
    kChannelModeCaption = 117,
    kCrc = 118,
    kRestoreDefaults = 119,
};

// Gives the text of the bubble tip for a failed validation. Whatever is not MaximumBelowMinimum
// gets the second text, so a further kind of problem needs a branch of its own, and None has to be
// ruled out by the caller.
std::string_view DescribeProblem(Mp3SettingsProblem problem)
{
    if (problem == Mp3SettingsProblem::MaximumBelowMinimum)
        return "Your VBR maximum bitrate cannot be smaller than the minimum bitrate.";
    return "Your VBR minimum and maximum bitrates are too far apart, which will cause problems with the encoder. The "
           "minimum rate must be above 32 or the maximum rate below 160.";
}

class Mp3EncoderOptionsDialog final : public StandardDialog {
public:
    explicit Mp3EncoderOptionsDialog(Mp3EncoderSettings& settings)
        : StandardDialog(
              {.title = "MP3 Encoder Options", .width = 560, .height = 385, .extraButton = kRestoreDefaults}),
          m_settings(settings)
    {}

private:
    void CreateControls() override
    {
        constexpr int kIndent = kGroupLeft + 22;
        const int rowWidth = WidthFrom(kGroupLeft, kGroupLeft);

        AddGroupBox(kBitRateGroup, "Bitrate", kLeft, 14, WidthFrom(kLeft), 202);
        AddRadioButton(kConstant, "Constant Bitrate (CBR)", kGroupLeft, 40, rowWidth, kLineHeight);
        AddChoice(kBitRateCaption, "Bitrate (kbps):", kBitRate, kIndent, 66);
        AddRadioButton(kVariable, "Variable Bitrate (VBR)", kGroupLeft, 97, rowWidth, kLineHeight);
        AddChoice(kMinimumCaption, "Minimum Bitrate (kbps):", kMinimum, kIndent, 123);
        AddChoice(kMaximumCaption, "Maximum Bitrate (kbps):", kMaximum, kIndent, 152);
        AddChoice(kQualityCaption, "Quality:", kQuality, kIndent, 181);

        AddGroupBox(kOtherGroup, "Other", kLeft, 224, WidthFrom(kLeft), 112);
        AddChoice(kChannelModeCaption, "Channel Encoding Mode:", kChannelMode, kGroupLeft, 250);
        AddCheckBox(kCrc, "Include CRC to Detect Errors", kGroupLeft, 279, rowWidth, kLineHeight);
        AddCheckBox(kHighQuality, "High Quality Encoding (Slower)", kGroupLeft, 305, rowWidth, kLineHeight);
        AddPushButtonAutoSize(kRestoreDefaults, "Restore Defaults");
    }

    // Puts a caption and its list on one row. The lists share a fixed left edge, and the caption
    // gets the width between x and the gap before that edge, so rows with different indents still
    // line up.
    void AddChoice(int captionId, std::string_view caption, int id, int x, int y)
    {
        constexpr int kFieldLeft = 260;
        AddLabel(captionId, caption, x, y, kFieldLeft - kControlGap - x);
        AddPullDownList(id, kFieldLeft, y, WidthFrom(kFieldLeft, kGroupLeft), kLineHeight);
    }

    void OnInit() override
    {
        // All three lists hold plain numbers, which is what lets ShowSettings select a rate by its
        // text and ReadControls read it back as an integer.
        for (const int id : {kBitRate, kMinimum, kMaximum}) {
            for (const int rate : kMp3BitRates)
                AddPullDownItem(id, IntToString(rate));
        }
        // The position is what gets stored as the quality, not the text, so the items must stay in
        // order from 0 to 9.
        AddPullDownItems(kQuality, {"0 (Highest)", "1", "2", "3", "4", "5", "6", "7", "8", "9 (Lowest)"});
        // Positions are cast to and from Mp3ChannelMode, so this order has to match that
        // enumeration.
        AddPullDownItems(kChannelMode, {"Stereo", "Joint", "Force", "Mono", "Auto"});
        ShowSettings(m_settings);
    }

    // A value that a list does not hold, from an older or a hand-edited file, leaves the default selected there.
    void ShowSettings(const Mp3EncoderSettings& settings)
    {
        constexpr Mp3EncoderSettings kDefaults;
        const auto selectBitRate = [this](int id, int rate, int fallback) {
            const bool listed = std::ranges::find(kMp3BitRates, rate) != kMp3BitRates.end();
            SelectPullDownByText(id, IntToString(listed ? rate : fallback));
        };
        const auto selectPosition = [this](int id, int position, int fallback) {
            // The range comes from the filled list, so the items must have been added before. With
            // the ten qualities, 9 is kept, while 10 or -1 gives way to the default.
            SelectPullDownItem(id, position >= 0 && position < GetPullDownCount(id) ? position : fallback);
        };
        // Both buttons are set, not just the chosen one, because Restore Defaults calls this again
        // when the other may be checked.
        SetButtonCheck(kConstant, settings.constantBitRate);
        SetButtonCheck(kVariable, !settings.constantBitRate);
        selectBitRate(kBitRate, settings.cbrBitRate, kDefaults.cbrBitRate);
        selectBitRate(kMinimum, settings.vbrMinBitRate, kDefaults.vbrMinBitRate);
        selectBitRate(kMaximum, settings.vbrMaxBitRate, kDefaults.vbrMaxBitRate);
        selectPosition(kQuality, settings.vbrQuality, kDefaults.vbrQuality);
        selectPosition(kChannelMode, int(settings.channelMode), int(kDefaults.channelMode));
        SetButtonCheck(kHighQuality, settings.highQuality);
        SetButtonCheck(kCrc, settings.errorProtection);
    }

    Mp3EncoderSettings ReadControls() const
    {
        // Starting from the present settings keeps the value of a field that has no control here.
        Mp3EncoderSettings settings = m_settings;
        settings.constantBitRate = IsChecked(kConstant);
        settings.cbrBitRate = int(GetPullDownSelectedInt(kBitRate));
        settings.vbrMinBitRate = int(GetPullDownSelectedInt(kMinimum));
        settings.vbrMaxBitRate = int(GetPullDownSelectedInt(kMaximum));
        settings.vbrQuality = GetPullDownSelection(kQuality);
        settings.channelMode = static_cast<Mp3ChannelMode>(GetPullDownSelection(kChannelMode));
        settings.highQuality = IsChecked(kHighQuality);
        settings.errorProtection = IsChecked(kCrc);
        return settings;
    }

    void UpdateControls() override
    {
        const bool constant = IsChecked(kConstant);
        EnableControls({kBitRate, kBitRateCaption, kHighQuality}, constant);
        EnableControls({kMinimum, kMinimumCaption, kMaximum, kMaximumCaption, kQuality, kQualityCaption}, !constant);

        // The lowest rate in use decides: the chosen one in constant mode, the minimum in variable
        // mode. Below kMp3MinStereoBitRate the mode is set to Mono and its list locked. Raising
        // the rate unlocks the list but does not bring back the mode selected before.
        const bool monoOnly = GetPullDownSelectedInt(constant ? kBitRate : kMinimum) < kMp3MinStereoBitRate;
        if (monoOnly)
            SelectPullDownItem(kChannelMode, int(Mp3ChannelMode::Mono));
        EnableControl(kChannelMode, !monoOnly);
    }

    void OnCommand(int command, intptr_t extra) override
    {
        // The defaults are merely shown; the caller's object and the stored settings stay as they
        // are until OK.
        if (command == kRestoreDefaults)
            ShowSettings({});
        else
            StandardDialog::OnCommand(command, extra);
    }

    bool OnOK() override
    {
        const Mp3EncoderSettings chosen = ReadControls();
        // Refusing here comes before the assignment below, so a rejected combination reaches
        // neither the caller's object nor the stored settings. The problems described concern the
        // two variable limits, hence the tip at the maximum.
        if (const Mp3SettingsProblem problem = chosen.Validate(); problem != Mp3SettingsProblem::None) {
            ShowBubbleTip(kMaximum, DescribeProblem(problem), kProductName);
            return false;
        }
        m_settings = chosen;
        m_settings.Save();
        return true;
    }

    void OnHelp() override { OpenKnowledgeBaseArticle(kHelpArticle); }

    // The caller's object, held by reference: it has to outlive the dialog, and OnOK is the one
    // place that writes to it.
    Mp3EncoderSettings& m_settings;
};

} // namespace

bool RunMp3EncoderOptionsDialog(Mp3EncoderSettings& settings, LWindow* parent)
{
    return Mp3EncoderOptionsDialog(settings).Run(parent);
}

} // namespace tolvane
