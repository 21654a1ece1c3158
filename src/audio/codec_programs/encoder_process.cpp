/*
 * Turns encoder settings into program arguments and cuts the program's output into frames. AMR
 * puts out bare frames of one fixed size behind a single magic, AAC a little-endian length before
 * each block. Both pass the caller's wait on to the pipe, which consumes nothing while a piece is
 * incomplete.
 */
#include "audio/codec_programs/encoder_process.h"

#include "audio/codec_programs/codec_formats.h"

namespace tolvane {
namespace {

// The index of the 7400 bit/s mode in kAmrModes.
constexpr int kDefaultAmrFrameType = 4;
constexpr int kMaxAacKilobits = 320;

// Only an exact rate matches: 12200 gives type 7, but 12000 gives the default 4.
int AmrFrameType(int bitRate)
{
    for (int type = 0; type < std::ssize(kAmrModes); ++type) {
        if (kAmrModes[type].bitRate == bitRate)
            return type;
    }
    return kDefaultAmrFrameType;
}

int EncodableChannels(int channels)
{
    return channels == 7 ? 6 : channels;
}

LStringList AacArguments(int sampleRate, int channels, int kilobits, bool raw)
{
    LStringList arguments = {"-C", IntToString(EncodableChannels(channels)),        "-R", IntToString(sampleRate),
                             "-b", IntToString(std::min(kilobits, kMaxAacKilobits))};
    if (raw)
        arguments.emplace_back("-r");
    arguments.insert(arguments.end(), {"-X", "-Z", "-o", "-", "-"});
    return arguments;
}

} // namespace

// The frame type sits above the three lowest bits of a frame's header byte, so type 7 makes 0x38.
// The rate never changes, so one size serves for the whole stream.
LAmrEncoderProcess::LAmrEncoderProcess(int bitRate)
    : LEncoderPipeProcess("amrenc3x64", {std::string(kAmrModes[AmrFrameType(bitRate)].name), "-", "-"}),
      m_frameBytes(AmrFrameBytes(static_cast<uint8_t>(AmrFrameType(bitRate) << 3)))
{}

int LAmrEncoderProcess::FrameSamples() const
{
    return kAmrFrameSamples;
}

LByteBuffer LAmrEncoderProcess::TakeFrame(CodecPipe& pipe, CodecPipe::Wait wait)
{
    // The flag stays false until all six bytes have been taken, so a try that comes too early is
    // simply repeated by the next call.
    m_magicSkipped = m_magicSkipped || !pipe.Take(kAmrMagic.size(), wait).empty();
    return m_magicSkipped ? pipe.Take(m_frameBytes, wait) : LByteBuffer();
}

LAacEncoderProcess::LAacEncoderProcess(int sampleRate, int channels, int kilobitsPerSecond, bool raw)
    : LEncoderPipeProcess("aacenc4", AacArguments(sampleRate, channels, kilobitsPerSecond, raw)),
      m_sampleRate(sampleRate), m_channels(EncodableChannels(channels))
{}

int LAacEncoderProcess::FrameSamples() const
{
    return kAacFrameSamples;
}

LByteBuffer LAacEncoderProcess::GetConfig() const
{
    return MakeAudioSpecificConfig(kAacLowComplexity, m_sampleRate, m_channels);
}

LByteBuffer LAacEncoderProcess::TakeFrame(CodecPipe& pipe, CodecPipe::Wait wait)
{
    while (std::optional<LByteBuffer> block = pipe.TakeBlock(std::endian::little, wait)) {
        // An empty block must not be returned, as callers take an empty buffer to mean that no
        // frame is there.
        if (!block->empty())
            return std::move(*block);
    }
    return {};
}

} // namespace tolvane
