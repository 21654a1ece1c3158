/*
 * Opens files of headerless samples in a format that the caller states, and keeps such formats in
 * the settings. Plain samples go through a table of formats to LPcmFileSource, while 4-bit ADPCM
 * codes go to a source of their own with one decoder for each channel. Those decoders carry state
 * from code to code, so the source tracks the frame at which they stand and begins again from the
 * file's start when a read goes back.
 */
#include "audio/readers/raw_reader.h"

#include "audio/readers/pcm_file_source.h"
#include "base/settings.h"

#include <array>

namespace tolvane {
namespace {

constexpr int kVoxSampleRate = 8000;

// In the order of RawCodec, from ULaw on.
constexpr PcmFormat kRawFormats[] = {PcmFormat::ULaw, PcmFormat::ALaw,  PcmFormat::S16Le,     PcmFormat::U8,
                                     PcmFormat::S8,   PcmFormat::S16Be, PcmFormat::Float32Le, PcmFormat::Float32Be};

// Dialogic (OKI) ADPCM: 12-bit samples from 4-bit codes.
class DialogicDecoder {
public:
    // The low three bits are the magnitude and bit 3 is the sign. From a fresh decoder, code 7
    // changes the level by 15 * 16 / 8 = 30 and moves the index to 8, where the step is 34.
    float Decode(int code)
    {
        constexpr std::array kSteps = {16,  17,  19,  21,  23,  25,   28,   31,   34,   37,  41,  45,  50,
                                       55,  60,  66,  73,  80,  88,   97,   107,  118,  130, 143, 157, 173,
                                       190, 209, 230, 253, 279, 307,  337,  371,  408,  449, 494, 544, 598,
                                       658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
        constexpr int kStepChanges[] = {-1, -1, -1, -1, 2, 4, 6, 8};

        const int magnitude = code & 7;
        // The change takes the step as the codes before left it; the index moves only afterwards.
        const int change = (2 * magnitude + 1) * kSteps[m_step] / 8;
        m_level = std::clamp(m_level + (code & 8 ? -change : change), -2048, 2047);
        m_step = std::clamp<int>(m_step + kStepChanges[magnitude], 0, kSteps.size() - 1);
        return static_cast<float>(m_level) / 2048.0f; // full scale of 12 bits
    }

private:
    int m_level = 0;
    int m_step = 0;
};

// Two codes to a byte, the high one first; the channels take turns.
class LDialogicSource final : public LDecodingSource {
public:
    // A remainder too small for a frame is dropped: 1000 bytes in 3 channels hold 2000 codes,
    // which make 666 frames.
    LDialogicSource(const std::string& path, int sampleRate, int channels)
        : LDecodingSource(sampleRate, channels, kIntegerAmplitude), m_file(path), m_decoders(GetChannels()),
          m_length(static_cast<int64_t>(m_file.Size() * 2 / GetChannels()))
    {
        if (!m_file.IsOpen())
            SetState(SoundState::CannotOpen);
    }

    int64_t GetLength() const override { return m_length; }

private:
    // Every sample depends on all before it, so a seek decodes up to its target.
    int64_t Decode(int64_t first, float* out, int64_t frames) override
    {
        if (first < m_next) {
            m_decoders.assign(GetChannels(), {});
            m_next = 0;
        }
        // The frames passed over are decoded into `out` as well, in runs of at most `frames` so
        // that they fit, and the wanted ones then overwrite them.
        while (m_next < first) {
            if (!DecodeNext(out, std::min(frames, first - m_next)))
                return 0;
        }
        return DecodeNext(out, frames) ? frames : 0;
    }

    bool DecodeNext(float* out, int64_t frames)
    {
        const int64_t begin = m_next * GetChannels();
        const int64_t end = begin + frames * GetChannels();
        // A run may begin or end in the middle of a byte. With 3 channels, frame 1 is codes 3 to
        // 5, so bytes 1 and 2 are read and the high half of byte 1 is left alone.
        const LByteBuffer bytes = m_file.ReadBytesAt(begin / 2, (end + 1) / 2 - begin / 2);
        if (std::ssize(bytes) != (end + 1) / 2 - begin / 2) {
            SetState(SoundState::CannotOpen);
            return false;
        }
        for (int64_t code = begin; code < end; ++code) {
            const uint8_t byte = bytes[code / 2 - begin / 2];
            *out++ = m_decoders[code % GetChannels()].Decode(code % 2 == 0 ? byte >> 4 : byte & 15);
        }
        // A failed read returns before any decoder has moved, so m_next still matches their state.
        m_next += frames;
        return true;
    }

    LBufferedFileReader m_file;
    std::vector<DialogicDecoder> m_decoders;
    int64_t m_length;
    int64_t m_next = 0;
};

} // namespace

RawAudioOptions ReadRawAudioOptions(std::string_view section)
{
    RawAudioOptions options;
    if (section == kVoxAudioSection)
        options = {.sampleRate = kVoxSampleRate, .codec = RawCodec::DialogicAdpcm};

    options.sampleRate = GetSettingInt(section, "SampleRate", options.sampleRate);
    // Only the low 8 bits count, and 0 becomes 1: a setting of 256 gives one channel.
    options.channels = std::max(1, GetSettingInt(section, "Channels", 1) & 0xFF);
    // The number is not checked here; OpenRawSoundFile turns away a codec that it has no format
    // for.
    options.codec = static_cast<RawCodec>(GetSettingInt(section, "Codec", static_cast<int>(options.codec)));
    options.matchSourceChannels = GetSettingBool(section, "MatchSourceChannels");
    options.matchSourceSampleRate = GetSettingBool(section, "MatchSourceSampleRate");
    return options;
}

void SaveRawAudioOptions(const RawAudioOptions& options, std::string_view section)
{
    SetSettings(section, {{"SampleRate", IntToString(options.sampleRate)},
                          {"Channels", IntToString(std::max(1, options.channels))},
                          {"Codec", IntToString(static_cast<int>(options.codec))},
                          {"MatchSourceChannels", IntToString(options.matchSourceChannels)},
                          {"MatchSourceSampleRate", IntToString(options.matchSourceSampleRate)}});
}

LSoundSource OpenRawSoundFile(const std::string& path, const RawAudioOptions& options)
{
    if (options.codec == RawCodec::DialogicAdpcm)
        return LSoundSource::Make<LDialogicSource>(path, options.sampleRate, options.channels);

    // The subtraction is unsigned, so a negative codec wraps to a huge index and the one test
    // below catches both ends. Codec 9 gives index 8, just past the table.
    const size_t index = static_cast<size_t>(options.codec) - static_cast<size_t>(RawCodec::ULaw);
    if (index >= std::size(kRawFormats))
        return LSoundSource::MakeNull(SoundState::UnsupportedCodec);
    // With no extents given, the default one takes the whole file from its first byte.
    return LSoundSource::Make<LPcmFileSource>(LBufferedFileReader(path), kRawFormats[index], options.sampleRate,
                                              options.channels);
}

} // namespace tolvane
