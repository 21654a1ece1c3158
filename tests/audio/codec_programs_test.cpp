/*
 * Runs external AAC and AMR encoders through pipes and checks their frames by size or by decoding
 * them again. Encode collects the frames of a sound, and WriteFrames puts them in a file after
 * whatever start the format needs. Failures have to be reported instead of blocking, and sample
 * rates have to map as the AAC standard lays down.
 */
#include "audio/codec_programs/codec_formats.h"
#include "audio/codec_programs/encoder_process.h"
#include "audio/sources/sample_conversion.h"
#include "tests/audio/sounds.h"
#include "tests/support/files.h"

#include <gmock/gmock.h>

namespace tolvane {
namespace {

using namespace test;
using namespace testing;

// All in one write, which is more than the pipes hold.
std::vector<LByteBuffer> Encode(LEncoderPipeProcess&& encoder, const Samples& sound)
{
    EXPECT_TRUE(encoder.Write(ToInt16(sound)));
    EXPECT_TRUE(encoder.Close());
    std::vector<LByteBuffer> frames;
    while (!encoder.IsOutputEmpty())
        frames.push_back(encoder.ReadFrame());
    // Reading past the end gives an empty frame and does not wait.
    EXPECT_THAT(encoder.ReadFrame(), IsEmpty());
    return frames;
}

std::string WriteFrames(const std::string& name, std::string_view start, const std::vector<LByteBuffer>& frames)
{
    ByteWriter file;
    file.Text(start);
    for (const LByteBuffer& frame : frames)
        file.Bytes(frame);
    return WriteTestFile(name, file.Data());
}

TEST(CodecPrograms, AacIsReadByOthers)
{
    const Samples sound = Sine(440, 44100, 6 * 44100, 2);
    Samples late = sound;
    // The decoded sound comes one frame late, which in two channels is 2 * kAacFrameSamples
    // values.
    late.insert(late.begin(), 2 * kAacFrameSamples, 0);

    EXPECT_GT(SignalToNoise(late, DecodeToFloat(WriteFrames("a.aac", "",
                                                            Encode(LAacEncoderProcess(44100, 2, 384, false), sound)))),
              25);
    // In bits this is 00010 0100 0010 and three zeros: AAC LC, rate index 4 for 44100 Hz, two
    // channels.
    EXPECT_THAT(LAacEncoderProcess(44100, 2, 128, true).GetConfig(), ElementsAre(0x12, 0x10));
}

TEST(CodecPrograms, AmrFramesHaveTheSizeOfTheirMode)
{
    const Samples sound = Sine(440, 8000, 8000);
    EXPECT_THAT(Encode(LAmrEncoderProcess(8000), sound), Each(SizeIs(20)));

    const std::vector<LByteBuffer> frames = Encode(LAmrEncoderProcess(12200), sound);
    // The decoded length counts the frames, so one that the decoder dropped would show.
    EXPECT_EQ(DecodeToFloat(WriteFrames("a.amr", kAmrMagic, frames)).size(), frames.size() * kAmrFrameSamples);
}

TEST(CodecPrograms, FailInsteadOfHangingOrBelievingAWildLength)
{
    LAacEncoderProcess refused(12345, 2, 128, true);
    // A million samples are far more than a pipe holds, so a write that waited for a reader would
    // hang. The encoder may give up during Write or after it, so either call may report the
    // failure.
    EXPECT_FALSE(refused.Write(std::vector<int16_t>(1'000'000)) && refused.Close());
    EXPECT_TRUE(CodecPipe("absent", {}).IsFailed());

    CodecPipe unframed("amrenc3x64", {"MR74", "-", "-"}); // starts with text where a length is expected
    EXPECT_EQ(unframed.TakeBlock(std::endian::big, CodecPipe::Wait::Yes), std::nullopt);
    EXPECT_TRUE(unframed.IsFailed());
}

TEST(CodecPrograms, AacRatesMapToTheStandardsTable)
{
    // 46000 is 1900 from 44100 and 2000 from 48000, so the lower rate wins by little.
    EXPECT_THAT((std::vector{NearestAacSampleRate(46000), NearestAacSampleRate(47000), NearestAacSampleRate(10000)}),
                ElementsAre(44100, 48000, 11025));
    // The index goes by the limits of the standard, not by distance: 9391 lies nearer to 8000, yet
    // gets index 10, that of 11025 Hz.
    EXPECT_THAT((std::vector{AacSampleRateIndex(96000), AacSampleRateIndex(9391), AacSampleRateIndex(9390)}),
                ElementsAre(0, 10, 11));
}

} // namespace
} // namespace tolvane
