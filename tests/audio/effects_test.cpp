/*
 * Feeds short synthetic sounds held in memory through the sample conversions and sound effects and
 * checks what comes out. Resampled sound is judged by its signal-to-noise ratio, most other
 * results by their sample values. Samples are floats, interleaved by channel, with full scale at
 * 1, and several expectations rest on 16-bit integers reaching from -32768 to just 32767.
 */
#include "audio/effects/sound_effects.h"
#include "audio/effects/sound_tasks.h"
#include "audio/effects/stereo_join.h"
#include "audio/sources/sample_conversion.h"
#include "tests/audio/sounds.h"
#include "tests/support/recording_task.h"

#include <gmock/gmock.h>

#include <cmath>
#include <numeric>

namespace tolvane {
namespace {

using namespace test;
using namespace testing;

TEST(SampleConversion, KeepsEveryIntegerAndSaturates)
{
    std::vector<int16_t> all(65536);
    std::iota(all.begin(), all.end(), INT16_MIN);
    Samples samples(all.size());
    PcmToFloatSamples(PcmFormat::S16Le, samples.data(), BytesOf(std::span<const int16_t>(all)).data(), all.size());
    EXPECT_TRUE(ToInt16(samples) == all);
    EXPECT_THAT(ToInt16({1.5f, -1.5f, 1e30f}), ElementsAre(32767, -32768, 32767));

    int32_t wide[4];
    FloatToInt32Samples(wide, Samples{1, -1, 1.5f, -1.5f}.data(), 4);
    EXPECT_THAT(wide, ElementsAre(INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN));

    ByteWriter packed;
    // Steps of 7 cross the 24-bit range in about 2.4 million samples, and as 7 is odd the low byte
    // still takes each of its values.
    for (int32_t sample = -(1 << 23); sample < 1 << 23; sample += 7)
        packed.LittleEndian(static_cast<uint32_t>(sample), 3);
    const size_t count = packed.Data().size() / 3;
    Samples floats(count + 3);
    PcmToFloatSamples(PcmFormat::S24Le, floats.data(), packed.Data().data(), count);
    // Three floats at and beyond full scale follow the integers; they have to end at 0x7FFFFF,
    // 0x7FFFFF and 0x800000, low byte first.
    std::ranges::copy(Samples{1, 1.5f, -1.5f}, floats.begin() + static_cast<ptrdiff_t>(count));
    LByteBuffer unpacked(3 * floats.size());
    FloatToInt24Samples(unpacked.data(), floats.data(), floats.size());
    EXPECT_TRUE(std::equal(packed.Data().begin(), packed.Data().end(), unpacked.begin()));
    EXPECT_THAT(std::span(unpacked).last(9), ElementsAre(0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0x7F, 0, 0, 0x80));
}

TEST(ConvertSoundFormat, ResamplesCleanlyWithoutDelayAndSeeksExactly)
{
    // The rates need conversion down, up and, with 44101, almost none, though that one has no
    // common factor with 44100.
    for (const int rate : {48000, 8000, 192000, 44101}) {
        LSoundSource source = MemorySource(Sine(1000, rate, 2 * rate), rate, 1);
        ConvertSoundFormat(44100, 2, source);
        ASSERT_EQ(source->GetLength(), 88200);

        const Samples expected = Sine(1000, 44100, 88200, 2);
        // Leaves out the start and the last 2000 frames, 4000 values in stereo, because the sudden
        // edges of the tone disturb the filter.
        const auto from = [](const Samples& samples, int frame) {
            return Samples(samples.begin() + 2 * frame, samples.end() - 4000);
        };
        EXPECT_GT(SignalToNoise(from(expected, 2000), from(ReadAllFrames(source), 2000)), 90) << rate;
        // This read starts in mid-tone, so a filter that began from silence there would miss the
        // mark.
        EXPECT_GT(SignalToNoise(from(expected, 54321), ReadFrames(source, 54321, 100)), 90) << rate;
        EXPECT_THAT(ReadFrames(source, 88200, 10), Each(0));
    }
}

TEST(ChannelConversion, FoldsSurroundWithoutClippingOrLosingTheCentre)
{
    // Three frames of six channels: all at 1, the centre alone, the last channel alone. 0.293 is
    // 0.707 / 2.414, a channel at -3 dB over the sum 1 + 0.707 + 0.707, which keeps the full frame
    // at 1.
    const Samples surround = {1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_THAT(ReadAllFrames(LChannelConvertEffect::Apply(MemorySource(surround, 8000, 6), 2)),
                Pointwise(FloatNear(0.001f), Samples{1, 1, 0.293f, 0.293f, 0, 0.293f}));
    EXPECT_THAT(ReadAllFrames(LChannelConvertEffect::Apply(MemorySource({1, 0}, 8000, 2), 1)), ElementsAre(0.5f));
}

TEST(Limiter, TurnsDownAroundAPeakAndLeavesTheRestExact)
{
    Samples samples(30000, 0.5f);
    constexpr int kPeak = 8200; // its approach lies in the block before it
    samples[kPeak] = -4;
    const Samples limited = ReadAllFrames(LLimiterEffect::Apply(MemorySource(samples, 44100, 1)));

    EXPECT_THAT(limited, Each(AllOf(Ge(-1.0f), Le(kIntegerAmplitude))));
    // The peak of -4 needs a gain of a quarter and comes out at full scale exactly.
    EXPECT_EQ(limited[kPeak], -1);
    // 220 samples are 5 ms at 44100 Hz, the time the gain has to fall before the peak; afterwards
    // it has 2300 samples, 52 ms, to recover.
    EXPECT_THAT(std::span(limited).first(kPeak - 220), Each(0.5f));
    EXPECT_THAT(std::span(limited).subspan(kPeak + 2300), Each(0.5f));
    // Bounds the slope of the gain: from 0.5 to 0.125 in 220 samples is 0.0017 a sample on
    // average, so a sudden drop fails.
    for (int i = 1; i < kPeak; ++i)
        ASSERT_NEAR(limited[i], limited[i - 1], 0.003) << i;

    // A source that states a peak within the limits comes back itself, not wrapped.
    const LSoundSource integers = MemorySource({1}, 44100, 1, kIntegerAmplitude);
    EXPECT_EQ(LLimiterEffect::Apply(integers), integers);

    // Floats within what 16-bit samples hold, which reach one step further below zero than above it.
    Samples fullScale(20000, -1.0f);
    for (size_t i = 0; i < fullScale.size(); i += 3)
        fullScale[i] = i % 2 == 0 ? kIntegerAmplitude : -kIntegerAmplitude;
    EXPECT_TRUE(ReadAllFrames(LLimiterEffect::Apply(MemorySource(fullScale, 44100, 2))) == fullScale);

    // Float full scale both ways, beside each other in a frame: +1 takes the top step and leaves its partner alone.
    Samples railToRail(20000);
    // The signs run + - - + and repeat, so each frame holds both rails and each channel alternates
    // between them.
    for (size_t i = 0; i < railToRail.size(); ++i)
        railToRail[i] = (i + i / 2) % 2 == 0 ? 1.0f : -1.0f;
    const std::vector<int16_t> rails =
        ToInt16(ReadAllFrames(LLimiterEffect::Apply(MemorySource(railToRail, 44100, 2))));
    ASSERT_EQ(rails.size(), railToRail.size());
    for (size_t i = 0; i < rails.size(); ++i)
        ASSERT_EQ(rails[i], railToRail[i] > 0 ? 32767 : -32768) << i;
}

TEST(Normalisation, BringsTheLargerMagnitudeToTheLevel)
{
    RecordingTask task;
    const auto normalised = [&](Samples samples, int level) {
        LSoundSource source = MemorySource(std::move(samples), 8000, 1);
        EXPECT_EQ(NormalizeSoundSource(task, level, source), TaskResult::Done);
        // Finding the peak means reading the source, which has to be back at its start for whoever
        // plays it next.
        EXPECT_EQ(source->GetPosition(), 0);
        return ToInt16(ReadAllFrames(source));
    };
    // The peak of 0.5 goes to 32767, so 0.25 becomes 16383.5 and is rounded to 16384.
    EXPECT_THAT(normalised({0.25f, -0.5f}, 100), ElementsAre(16384, -32767));
    // 90 percent of 32767 is 29490.3.
    EXPECT_THAT(normalised({0.5f}, 90), ElementsAre(29490));
    EXPECT_THAT(normalised({1e-8f}, 100), ElementsAre(0));

    // Sound that already reaches full scale, at either rail, is left bit for bit at 100 %; -32768 counts as full
    // scale, as the top step does, so at 50 % both rails come down by the same gain.
    const float top = 32767 / 32768.0f;
    EXPECT_THAT(normalised({top, -1.0f, 0.5f, -0.25f, 1 / 32768.0f}, 100), ElementsAre(32767, -32768, 16384, -8192, 1));
    EXPECT_THAT(normalised({-1.0f, 0.5f}, 100), ElementsAre(-32768, 16384));
    EXPECT_THAT(normalised({top, -1.0f}, 50), ElementsAre(16384, -16384));

    // Nearly silent sound is raised by 24 dB at most, and says so: dither of one step stays at the 16th step, and a
    // tone at -90 dB stays a tone at -66 dB, instead of turning into noise and a square wave at full scale.
    const auto held = [&](Samples samples, bool heldBack) {
        LSoundSource source = MemorySource(std::move(samples), 8000, 1);
        // Starts as the opposite of the expected answer, so the call has to write it in both
        // cases.
        bool atLargestGain = !heldBack;
        EXPECT_EQ(NormalizeSoundSource(task, 100, source, &atLargestGain), TaskResult::Done);
        EXPECT_EQ(atLargestGain, heldBack);
        return ToInt16(ReadAllFrames(source));
    };
    // 24 dB is a factor of 15.85, and one step times that rounds to 16.
    EXPECT_THAT(held({1 / 32768.0f, -1 / 32768.0f, 0}, true), ElementsAre(16, -16, 0));
    const float minus90dB = std::pow(10.0f, -90 / 20.0f);
    EXPECT_NEAR(held({minus90dB}, true)[0] / 32768.0, std::pow(10.0, -66 / 20.0), 1 / 32768.0);
    // 0.0631 needs a factor of 15.847, just below the 15.849 that 24 dB gives.
    EXPECT_THAT(held({0.0631f}, false), ElementsAre(32767)); // 24 dB, just short of it

    // Comes last because the task stays cancelled from here on. The source must then still be the
    // very object that was passed in.
    task.cancelled = true;
    const LSoundSource original = MemorySource({0.5f}, 8000, 1);
    LSoundSource source = original;
    EXPECT_EQ(NormalizeSoundSource(task, 100, source), TaskResult::Cancelled);
    EXPECT_EQ(source, original);
}

TEST(StereoJoin, BringsTheRightSideToTheRateOfTheLeft)
{
    const auto join = LSoundSource::Make<StereoJoinSource>(MemorySource(Sine(500, 44100, 20000, 2), 44100, 2),
                                                           MemorySource(Sine(500, 22050, 10000), 22050, 1));
    const Samples expected = Sine(500, 44100, 12000, 2);
    // Compares frames 1000 to 12000 of the joined sound, clear of both ends of the resampled side.
    EXPECT_GT(SignalToNoise(Samples(expected.begin() + 2000, expected.end()), ReadFrames(join, 1000, 11000)), 90);
    EXPECT_EQ(StereoJoinSource({}, {}).GetState(), SoundState::BadInnerSource);
}

} // namespace
} // namespace tolvane
