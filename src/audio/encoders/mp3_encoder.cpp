/*
 * Turns float sound into MP3 data in memory through one LAME handle. Create translates the
 * settings and fixes them; then come any number of Encode calls, one Flush and, for a file,
 * InfoFrame. They all write into the same buffer, so a caller must use up each result before the
 * next call.
 */
#include "audio/encoders/mp3_encoder.h"

#include "audio/sources/sound_source.h"

#include <lame/lame.h>
#include <new>

namespace tolvane {
namespace {

// Room for what LAME holds back from earlier calls.
constexpr size_t kOutputReserve = 16384;
// 160 kbit/s are 20000 bytes a second, which at 8000 frames a second makes 2.5 bytes, rounded up.
constexpr size_t kMostBytesPerFrame = 3; // 160 kbit/s at 8 kHz

// LAME counts quality from 0, the best and slowest, to 9, the fastest.
constexpr int kFastQuality = 5;
constexpr size_t kLameWorkingBytes = size_t(1) << 20; // well above what its tables and buffers take
constexpr int kLeastMpeg1SampleRate = 32000;
constexpr int kMostMpeg2SampleRate = 24000;

bool UsesAverageBitRate(const Mp3EncoderSettings& settings)
{
    // The constant bit rate goes first: with it set, the control method has no effect.
    return !settings.constantBitRate && settings.bitRateControlMethod == Mp3EncoderSettings::kAverageBitRateMethod;
}

void SetBitRate(lame_t lame, const Mp3EncoderSettings& settings)
{
    if (settings.constantBitRate) {
        lame_set_VBR(lame, vbr_off);
        lame_set_brate(lame, settings.cbrBitRate);
    } else if (UsesAverageBitRate(settings)) {
        lame_set_VBR(lame, vbr_abr);
        lame_set_VBR_mean_bitrate_kbps(lame, settings.abrBitRate);
    } else {
        lame_set_VBR(lame, vbr_default);
        lame_set_VBR_q(lame, settings.vbrQuality);
        lame_set_VBR_min_bitrate_kbps(lame, settings.vbrMinBitRate);
        lame_set_VBR_max_bitrate_kbps(lame, settings.vbrMaxBitRate);
    }
}

void SetChannelMode(lame_t lame, const Mp3EncoderSettings& settings, int channels)
{
    Mp3ChannelMode mode = settings.channelMode;
    if (mode == Mp3ChannelMode::Auto) {
        const int rate = settings.constantBitRate ? settings.cbrBitRate : settings.vbrMinBitRate;
        mode = channels == 1 || rate < kMp3MinStereoBitRate ? Mp3ChannelMode::Mono : Mp3ChannelMode::Joint;
    }
    // Two-channel input stays at 2 in mono mode, and LAME mixes it down itself. In the stereo
    // modes a mono source is declared as 2 channels too, which works because Encode passes its
    // samples for both sides.
    lame_set_num_channels(lame, mode == Mp3ChannelMode::Mono ? channels : 2);
    lame_set_mode(lame, mode == Mp3ChannelMode::Mono ? MONO : mode == Mp3ChannelMode::Stereo ? STEREO : JOINT_STEREO);
    // Force runs as joint stereo, with every frame held to mid/side coding.
    lame_set_force_ms(lame, mode == Mp3ChannelMode::Force);
}

// Left to itself (0), LAME may keep a sample rate at which the chosen bit rate does not exist, and take another.
int FileSampleRate(const Mp3EncoderSettings& settings, int sampleRate)
{
    // High bit rates exist only in MPEG-1, whose sample rates start at 32 kHz: 320 kbit/s from a
    // 22050 Hz source goes out at 44100 Hz. The lowest exist only in MPEG-2, so a variable rate
    // with so low a maximum takes a 48000 Hz source down to 22050 Hz. Otherwise 0 leaves the
    // choice to LAME.
    if (settings.constantBitRate) {
        const bool needsMpeg1 = settings.cbrBitRate > kMostMpeg2BitRate && sampleRate < kLeastMpeg1SampleRate;
        return needsMpeg1 ? kCdSampleRate : 0;
    }
    const bool needsMpeg2 = !UsesAverageBitRate(settings) && settings.vbrMaxBitRate < kLeastMpeg1BitRate;
    return needsMpeg2 && sampleRate > kMostMpeg2SampleRate ? kCdSampleRate / 2 : 0;
}

} // namespace

void LMp3Encoder::Closer::operator()(lame_global_struct* lame) const
{
    lame_close(lame);
}

// The buffer has its reserve from the start, so Flush has room even if Encode was never called.
LMp3Encoder::LMp3Encoder(int channels) : m_lame(lame_init()), m_channels(channels), m_output(kOutputReserve) {}

std::optional<LMp3Encoder> LMp3Encoder::Create(const Mp3EncoderSettings& settings, int sampleRate, int channels,
                                               Output output)
{
    LMp3Encoder encoder(channels);
    // The encoder already owns the handle here, so each early return below closes it.
    lame_t lame = encoder.m_lame.get();
    if (!lame || sampleRate <= 0 || channels < 1 || channels > 2)
        return std::nullopt;

    lame_set_in_samplerate(lame, sampleRate);
    // A stream keeps the rate of its input, and Create fails if LAME does not accept that rate for
    // output.
    const int outputRate = output == Output::Stream ? sampleRate : FileSampleRate(settings, sampleRate);
    if (outputRate != 0 && lame_set_out_samplerate(lame, outputRate) < 0)
        return std::nullopt;
    SetChannelMode(lame, settings, channels);
    SetBitRate(lame, settings);
    const bool fast = settings.constantBitRate && !settings.highQuality;
    // The larger number is the faster one: a quality of 2 becomes 5, while 7 stays 7.
    lame_set_quality(lame, fast ? std::max(settings.quality, kFastQuality) : settings.quality);
    // The setting is in kHz and LAME takes Hz, so 16 becomes 16000. With 0 LAME picks the filter
    // itself.
    lame_set_lowpassfreq(lame, std::clamp(settings.lowpass, 0, UINT8_MAX) * 1000);
    lame_set_error_protection(lame, settings.errorProtection);
    lame_set_bWriteVbrTag(lame, output == Output::File);
    // LAME does not check the allocations of its tables and writes through a null pointer where one fails. Room for
    // them is sought first, so that a shortage fails here, as one of ours does.
    ::operator delete(::operator new(kLameWorkingBytes));
    // Has to follow all the settings, since LAME works out its tables from them here.
    if (lame_init_params(lame) < 0)
        return std::nullopt;
    return encoder;
}

std::optional<ByteSpan> LMp3Encoder::Encode(const float* samples, int64_t frames)
{
    lame_t lame = m_lame.get();
    // LAME's output follows the output rate: 1000 frames at 22050 Hz become 2000 at 44100 Hz,
    // which asks for 3 * 2000 + 16384 = 22384 bytes. The buffer only grows, so Flush never finds
    // less than the reserve.
    const int64_t outputFrames = frames * lame_get_out_samplerate(lame) / lame_get_in_samplerate(lame);
    m_output.resize(std::max(m_output.size(), kMostBytesPerFrame * outputFrames + kOutputReserve));

    // LAME counts in int, so the frames of one call and the size of the buffer must fit into one.
    const auto count = static_cast<int>(frames);
    const auto room = static_cast<int>(m_output.size());
    if (m_channels == 1)
        return Produced(lame_encode_buffer_ieee_float(lame, samples, samples, count, m_output.data(), room));
    return Produced(lame_encode_buffer_interleaved_ieee_float(lame, samples, count, m_output.data(), room));
}

std::optional<ByteSpan> LMp3Encoder::Flush()
{
    return Produced(lame_encode_flush(m_lame.get(), m_output.data(), static_cast<int>(m_output.size())));
}

ByteSpan LMp3Encoder::InfoFrame()
{
    // Overwrites the bytes that Flush returned, so those must be stored first. A size of 0 gives
    // an empty span.
    return ByteSpan(m_output).first(lame_get_lametag_frame(m_lame.get(), m_output.data(), m_output.size()));
}

int LMp3Encoder::FrameSamples() const
{
    return lame_get_framesize(m_lame.get());
}

std::string LMp3Encoder::Notice()
{
    return std::string("This application uses the LAME MP3 encoder, under the LGPL version 2 or later.\r\n") +
           get_lame_url();
}

std::optional<ByteSpan> LMp3Encoder::Produced(int result) const
{
    // Negative results are LAME's error codes. 0 is no failure: LAME is still collecting sound for
    // a frame, and the caller gets an empty span.
    return result < 0 ? std::nullopt : std::optional(ByteSpan(m_output).first(result));
}

} // namespace tolvane
