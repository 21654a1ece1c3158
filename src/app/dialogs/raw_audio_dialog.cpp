/*
 * Asks for codec, sample rate and channel count, and keeps them per section. The constructor reads
 * the section's options, OnInit shows them, and OnOK writes them back to the same section once the
 * rate is in range. Codec and channel count travel as list positions, so the order of those items
 * matters.
 */
#include "app/dialogs/raw_audio_dialog.h"

#include "app/dialogs/standard_dialog.h"
#include "audio/readers/raw_reader.h"
#include "base/format.h"
#include "base/text.h"

#include <algorithm>

namespace tolvane {
namespace {

// Both limits are themselves accepted. They bound what is typed; the suggested rates run from 6000
// to 192000.
constexpr int kLowestSampleRate = 6000;
constexpr int kHighestSampleRate = 196000;

enum ControlId {
    kNote = 101,
    kCodecCaption = 102,
    kCodec = 103,
    kSampleRateCaption = 104,
    kSampleRate = 105,
    kChannelsCaption = 106,
    kChannels = 107,
};

class RawAudioOptionsDialog final : public StandardDialog {
public:
    explicit RawAudioOptionsDialog(std::string_view section)
        : StandardDialog({.title = section == kVoxAudioSection ? "VOX Import Options" : "Raw Import Options",
                          .width = 480,
                          .height = 201,
                          .helpTopic = "rawaudio",
                          .hasSeparator = true}),
          m_section(section), m_options(ReadRawAudioOptions(section))
    {}

private:
    void CreateControls() override
    {
        constexpr int kFieldLeft = 170;
        constexpr int kCaptionWidth = kFieldLeft - kControlGap - kLeft;
        AddLabel(kNote, "This kind of file does not state its format. Please select it.", kLeft, 14, WidthFrom(kLeft));
        AddLabel(kCodecCaption, "Format:", kLeft, 46, kCaptionWidth);
        AddPullDownList(kCodec, kFieldLeft, 46, WidthFrom(kFieldLeft), kLineHeight);
        AddLabel(kSampleRateCaption, "Sample Rate (Hz):", kLeft, 78, kCaptionWidth);
        AddComboBox(kSampleRate, kFieldLeft, 78, WidthFrom(kFieldLeft));
        AddLabel(kChannelsCaption, "Channels:", kLeft, 110, kCaptionWidth);
        AddPullDownList(kChannels, kFieldLeft, 110, WidthFrom(kFieldLeft), kLineHeight);
    }

    void OnInit() override
    {
        // In the order of RawCodec.
        AddPullDownItems(kCodec, {"Dialogic ADPCM", "G.711 u-law", "G.711 A-law", "16 bit PCM (little endian)",
                                  "8 bit PCM (unsigned)", "8 bit PCM (signed)", "16 bit PCM (big endian)",
                                  "32 bit float (little endian)", "32 bit float (big endian)"});
        // The codec's number serves as the position, so an addition to RawCodec needs its item at
        // the same place in the list above.
        SelectPullDownItem(kCodec, int(m_options.codec));

        AddComboBoxItems(kSampleRate, {"6000", "8000", "11025", "16000", "22050", "32000", "44100", "48000", "88200",
                                       "96000", "192000"});
        SetComboBoxNumeric(kSampleRate);
        SetComboBoxInt(kSampleRate, m_options.sampleRate);

        AddPullDownItems(kChannels, {"1 (Mono)", "2 (Stereo)"});
        // Stored options may have more than two channels, and the list grows to reach them. Five
        // channels add "3", "4" and "5", and position 4 is selected; for one or two the loop adds
        // nothing.
        for (int count = 3; count <= m_options.channels; ++count)
            AddPullDownItem(kChannels, IntToString(count));
        SelectPullDownItem(kChannels, m_options.channels - 1);
    }

    bool OnOK() override
    {
        const long rate = GetComboBoxInt(kSampleRate);
        // The rate is checked because the combo box takes typed numbers, unlike the two pull-down
        // lists. Nothing has been changed in m_options at this point.
        if (rate < kLowestSampleRate || rate > kHighestSampleRate) {
            ShowBubbleTip(kSampleRate, FormatString("The sample rate must be between %d and %d Hz.", kLowestSampleRate,
                                                    kHighestSampleRate));
            return false;
        }
        m_options.sampleRate = int(rate);
        // A negative position means that nothing is selected; it becomes 0, the first codec.
        m_options.codec = static_cast<RawCodec>(std::max(GetPullDownSelection(kCodec), 0));
        // Reverses the subtraction in OnInit: position 1 is two channels.
        m_options.channels = GetPullDownSelection(kChannels) + 1;
        SaveRawAudioOptions(m_options, m_section);
        return true;
    }

    // A view, not a copy: the text it refers to must last until OnOK has saved.
    std::string_view m_section;
    RawAudioOptions m_options;
};

} // namespace

bool RunRawAudioOptionsDialog(LWindow* parent, std::string_view section)
{
    return RawAudioOptionsDialog(section).Run(parent);
}

} // namespace tolvane
