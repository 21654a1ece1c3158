/*
 * Checks the FLAC reader against what other programs make of files that are created on the spot
 * and then patched, joined, cut or damaged. Encode writes the file under test and, beside it,
 * reference.wav, which serves as the expected sound, so it has to run before that is opened. One
 * parameterised test covers the kinds of stream; the others deal with files that are not one
 * plain, whole stream, and look at length, state and the amount read. Offsets in the patches count
 * from the start of the file, where STREAMINFO follows eight bytes of marker and block header.
 */
#include "audio/readers/flac_reader.h"
#include "audio/readers/wav_reader.h"
#include "base/format.h"
#include "tests/audio/sounds.h"
#include "tests/support/files.h"
#include "tests/support/tools.h"

#include <gmock/gmock.h>

namespace tolvane {
namespace {

using namespace test;
using namespace testing;

struct Stream {
    // In Streams() this becomes part of the test's name, so there it must be unique and made of
    // letters and digits.
    std::string name;
    int bits;
    int channels;
    std::string options;
    // If false, the sample count in STREAMINFO is set to 0, which means unknown.
    bool knownLength = true;
    // If false, STREAMINFO gives the range of block sizes as 16 to 65535 instead of what the
    // stream uses.
    bool knownBlockSize = true;
};

// Odd, so it is no multiple of the usual block sizes and the last block is a short one.
constexpr int kFrames = 150'001;

// Tones, loud noise, silence and coarse steps in turn, which bring out every kind of subframe.
std::string Encode(const Stream& stream)
{
    const LByteBuffer noise = NoiseBytes(4 * kFrames);
    // The extra 100 samples serve the shift of 3 per channel: the eighth channel reads 21 ahead.
    const Samples tone = Sine(331, 44100, kFrames + 100, 1, 0.9f);
    ByteReader random(noise);
    ByteWriter raw;
    for (int frame = 0; frame < kFrames; ++frame) {
        const int32_t hiss = random.I32Le();
        for (int channel = 0; channel < stream.channels; ++channel) {
            const auto sound = static_cast<int32_t>(tone[frame + 3 * channel] * 2147483647.0) + (hiss >> 10);
            // One kind per 10000 frames: tone with hiss, loud noise that is inverted in odd
            // channels, a constant, steps whose low 26 bits are zero, and a first channel at half
            // the level of the others.
            const int32_t kinds[] = {sound, channel % 2 ? ~hiss : hiss, -(1 << 28), sound >> 26 << 26,
                                     channel ? sound : sound / 2};
            const int bytes = (stream.bits + 7) / 8;
            // Keeps the top bits and sets them at the top of their bytes: 12 bits in two bytes are
            // shifted down by 20 and up by 4, which leaves the low 4 bits zero.
            raw.LittleEndian(static_cast<uint32_t>(kinds[frame / 10000 % 5]) >> (32 - stream.bits)
                                                                                    << (8 * bytes - stream.bits),
                             bytes);
        }
    }
    WriteTestFile("in.raw", raw.Data());
    const int container = (stream.bits + 7) / 8 * 8;
    // Only an extensible WAVE header can state a depth that does not fill its bytes.
    RunTool({"sox", "-r", "44100", "-e", "signed", "-b", IntToString(container), "-c", IntToString(stream.channels),
             "in.raw", "in.wav"});
    if (container != stream.bits) {
        ByteWriter wav(ReadBytes(TestPath("in.wav")));
        // Offset 38 holds the number of valid bits in the extensible header, after 12 bytes of
        // RIFF, 8 of chunk header and 18 of format.
        wav.PatchU16Le(38, stream.bits);
        WriteTestFile("in.wav", wav.Data());
    }
    // A shell runs this because the options may be several words.
    RunTool({"sh", "-c", "flac -s --channel-map=none " + stream.options + " in.wav -o a.flac"});
    RunTool({"flac", "-sd", "--channel-map=none", "a.flac", "-o", "reference.wav"});

    ByteWriter flac(ReadBytes(TestPath("a.flac")));
    // The count has 36 bits, of which the low 32 start at byte 22; 150001 fits in those, so
    // clearing them clears it all.
    if (!stream.knownLength)
        flac.PatchU32Be(22, 0);
    if (!stream.knownBlockSize)
        flac.PatchU32Be(8, 16 << 16 | 65535);
    return WriteTestFile("a.flac", flac.Data());
}

class FlacDecoding : public TestWithParam<Stream> {};

TEST_P(FlacDecoding, MatchesTheReferenceDecoderAlsoAfterSeeks)
{
    const LSoundSource source = OpenFlacFile(Encode(GetParam()));
    const LSoundSource reference = OpenWavFile(TestPath("reference.wav"));
    // This holds for the streams without a stated count too, so their length has to come from the
    // frames.
    ASSERT_EQ(source->GetLength(), kFrames);
    EXPECT_TRUE(ReadAllFrames(source) == ReadAllFrames(reference));
    // The reads jump forward and back, begin before the start, and run across the end; both
    // readers must agree on what lies outside the sound as well.
    for (const int first : {70'000, -10, 140'000, 4096, kFrames - 5})
        EXPECT_TRUE(ReadFrames(source, first, 5000) == ReadFrames(reference, first, 5000)) << first;
}

std::vector<Stream> Streams()
{
    std::vector<Stream> streams = {{"Lax", 16, 2, "--lax -l 32 -b 65535"},
                                   {"FinePartitions", 16, 2, "--lax -b 32768 -r 15,15"},
                                   {"TinyBlocks", 16, 1, "--lax -b 17"},
                                   {"Bits12", 12, 3, "-5"},
                                   {"Bits20", 20, 2, "-8"},
                                   {"Bits24", 24, 2, "-8"},
                                   {"Bits32", 32, 2, "-8"},
                                   {"UnknownLength", 16, 2, "-5", false},
                                   {"LooseBlockSize", 16, 2, "-5", true, false},
                                   {"NothingStated", 16, 2, "-5", false, false}};
    for (int level = 0; level <= 8; ++level)
        streams.push_back({FormatString("Level%d", level), 16, 2, FormatString("-%d", level)});
    for (int channels = 1; channels <= 8; ++channels)
        streams.push_back({FormatString("Channels%d", channels), channels % 2 ? 8 : 24, channels, "-5"});
    return streams;
}

INSTANTIATE_TEST_SUITE_P(Streams, FlacDecoding, ValuesIn(Streams()),
                         [](const auto& stream) { return stream.param.name; });

struct Part {
    int rate;
    int channels;
    int bits;
};

// Each stream of a file that `cat` made of several is heard once, in turn, in the highest rate and the most channels
// among them. The reference decoder and sox make what each part should sound like.
TEST(Flac, JoinedStreamsArePlayedInTurnInOneFormat)
{
    const struct {
        const char* name;
        Part first, second;
    } cases[] = {
        {"depth", {44100, 2, 16}, {44100, 2, 24}},      {"rate", {44100, 2, 16}, {22050, 2, 16}},
        {"channels", {44100, 2, 16}, {44100, 1, 16}},   {"rate and channels", {44100, 2, 16}, {22050, 1, 16}},
        {"mono first", {22050, 1, 16}, {44100, 2, 16}},
    };
    for (const auto& [name, first, second] : cases) {
        SCOPED_TRACE(name);
        const int rate = std::max(first.rate, second.rate);
        const int channels = std::max(first.channels, second.channels);
        Samples expected;
        LByteBuffer joined;
        for (const auto& [number, part] : {std::pair{1, first}, std::pair{2, second}}) {
            const std::string flac = FormatString("part%d.flac", number);
            const std::string wav = FormatString("part%d.wav", number);
            // The tones depend on the number, 300 Hz in the first part against 500 Hz in the
            // second, so a swapped or repeated part fails the comparison.
            RunTool({"sox", "-n", "-r", IntToString(part.rate), "-c", IntToString(part.channels), "-b",
                     IntToString(part.bits), "in.wav", "synth", "3", "sine", IntToString(200 * number + 100), "sine",
                     IntToString(500 * number + 70), "gain", "-3"});
            RunTool({"flac", "-s", "-f", "in.wav", "-o", flac});
            RunTool({"flac", "-sdf", flac, "-o", "decoded.wav"});
            // Brings each part to the format of the whole, as the reader has to do by itself.
            RunTool({"sox", "decoded.wav", "-e", "float", "-b", "32", "-r", IntToString(rate), "-c",
                     IntToString(channels), wav});
            const Samples heard = ReadAllFrames(OpenWavFile(TestPath(wav)));
            expected.insert(expected.end(), heard.begin(), heard.end());
            const LByteBuffer bytes = ReadBytes(TestPath(flac));
            joined.insert(joined.end(), bytes.begin(), bytes.end());
        }
        const LSoundSource source = OpenFlacFile(WriteTestFile("joined.flac", joined));
        ASSERT_TRUE(source.IsUsable());
        EXPECT_EQ(source->GetSampleRate(), rate);
        EXPECT_EQ(source->GetChannels(), channels);
        const Samples samples = ReadAllFrames(source);
        EXPECT_TRUE(source.IsUsable());
        EXPECT_NEAR(double(samples.size()), double(expected.size()), 2.0 * channels);
        EXPECT_GT(SignalToNoise(expected, samples), 60);
        // A first part that already has the common format needs no conversion, so its three
        // seconds must match bit for bit.
        if (first.rate == rate && first.channels == channels) {
            EXPECT_TRUE(std::equal(samples.begin(), samples.begin() + 3 * rate * channels, expected.begin()));
        }
        // A seek into the second part, and back into the first.
        for (const int64_t at : {4 * rate, rate}) {
            // The second part starts at 3 seconds, so 4 * rate is one second into it.
            const Samples sought = ReadFrames(source, at, 1000);
            EXPECT_GT(SignalToNoise(Samples(samples.begin() + at * channels, samples.end()), sought), 40) << at;
        }
    }
}

// What was lost cannot be made up, so the source stops being usable there, as flac itself fails such a file.
TEST(Flac, ADamagedOrMissingFrameLeavesTheSourceCorruptThere)
{
    const LByteBuffer good = ReadBytes(Encode({"", 16, 2, "-5"}));
    const Samples expected = ReadAllFrames(OpenWavFile(TestPath("reference.wav")));
    // Ten bytes of header that state a size of 2, then two bytes of content. The length is given
    // because the string holds zeros.
    const std::string id3("ID3\3\0\0\0\0\0\2..", 12);
    LByteBuffer flipped = good;
    flipped[good.size() / 2] ^= 0x10;
    flipped.insert(flipped.begin(), id3.begin(), id3.end());
    LByteBuffer garbage = good;
    const LByteBuffer noise = NoiseBytes(10'000, 7);
    std::ranges::copy(noise, garbage.begin() + ptrdiff_t(good.size() / 2));
    // The spans point into the vectors above, which must not change from here on.
    const struct {
        const char* name;
        ByteSpan bytes;
    } cases[] = {
        {"flipped bit", flipped}, {"garbage", garbage}, {"cut in half", ByteSpan(good).first(good.size() / 2)}};
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const std::string path = WriteTestFile("damaged.flac", bytes);
        EXPECT_NE(TryTool({"flac", "-st", path}).exitCode, 0);
        const LSoundSource source = OpenFlacFile(path);
        ASSERT_TRUE(source.IsUsable());
        ASSERT_EQ(source->GetLength(), kFrames);
        const Samples samples = ReadAllFrames(source);
        EXPECT_EQ(source->GetState(), SoundState::Corrupt);
        // Up to the damage, the sound is exact.
        const size_t exact = std::mismatch(samples.begin(), samples.end(), expected.begin()).first - samples.begin();
        // The damage sits at half the bytes, which is not half the time, as noise takes more bytes
        // than a constant; hence the wide range.
        EXPECT_THAT(exact, AllOf(Gt(expected.size() / 3), Lt(expected.size() * 2 / 3)));
    }
    // The same bytes undamaged play through, so the failures above come from the damage.
    EXPECT_TRUE(ReadAllFrames(OpenFlacFile(WriteTestFile("whole.flac", good))) == expected);
}

// Version 2.4 may repeat its header after the tag, which then ends ten bytes later.
TEST(Flac, StartsAfterAnId3TagWithAFooter)
{
    const LByteBuffer flac = ReadBytes(MakeSoundFile("a.flac", 0.1));
    // The size field says 4 and counts neither header nor footer, so the stream starts at byte 24
    // and not at 14.
    const std::string_view header("ID3\4\0\x10\0\0\0\4", 10);
    const std::string_view footer("3DI\4\0\x10\0\0\0\4", 10);
    ByteWriter tagged;
    tagged.Text(header);
    tagged.Zeros(4);
    tagged.Text(footer);
    tagged.Bytes(flac);
    EXPECT_TRUE(ReadAllFrames(OpenFlacFile(WriteTestFile("tagged.flac", tagged.Data()))) ==
                ReadAllFrames(OpenFlacFile(TestPath("a.flac"))));
}

TEST(Flac, SurvivesMangledAndCutFiles)
{
    // Small frames and no padding make the changes below land in data that the reader uses rather
    // than in filler.
    const LByteBuffer good =
        ReadBytes(MakeSoundFile("a.flac", 0.3, {"-frame_size", "256", "-metadata_header_padding", "0"}));
    EXPECT_EQ(OpenFlacFile(WriteTestFile("b.flac", ByteSpan(good).first(50)))->GetState(), SoundState::Corrupt);
    for (uint32_t seed = 1; seed <= 100; ++seed) {
        LByteBuffer bytes = good;
        const LByteBuffer noise = NoiseBytes(300, seed);
        for (ByteReader in(noise); !in.AtEnd();) {
            // Two bytes of noise choose the place and a third the value, so 300 bytes make 100
            // changes, which a seed repeats on each run.
            const size_t at = in.U16Le() % bytes.size();
            bytes[at] = in.U8();
        }
        const LSoundSource source = OpenFlacFile(WriteTestFile("b.flac", ByteSpan(bytes).first(bytes.size() - seed)));
        const Samples samples = ReadFrames(source, seed * 100, 2000);
        // NaN fails this comparison as well as values out of range.
        EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](float sample) { return std::abs(sample) < 1; }));
    }
}

// The total in STREAMINFO is the one word on the length that the frames do not repeat.
TEST(Flac, ALengthThatTheFileCannotHoldIsTakenFromItsFrames)
{
    RunTool({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "a.wav", "synth", "2", "pinknoise"});
    RunTool({"flac", "-s", "a.wav", "-o", "a.flac"});
    ByteWriter flac(ReadBytes(TestPath("a.flac")));
    // The low half of byte 21 is the top of the 36-bit count, so ones there and in the next four
    // bytes claim 2^36 - 1 frames.
    flac.PatchU8(21, ReadBytes(TestPath("a.flac"))[21] | 0x0F);
    flac.PatchU32Be(22, 0xFFFFFFFF);
    const LSoundSource source = OpenFlacFile(WriteTestFile("huge.flac", flac.Data()));
    ASSERT_EQ(source->GetLength(), 88'200);
    EXPECT_TRUE(ToInt16(ReadAllFrames(source)) == DecodeToInt16(TestPath("huge.flac")));
}

// What the process has read from files, page cache and all.
uint64_t BytesReadSoFar()
{
    const std::string io = ReadText("/proc/self/io");
    // The 7 skips the label and the space after it.
    return uint64_t(ParseNumber(io.substr(io.find("rchar: ") + 7)));
}

// STREAMINFO promises more than the file holds: past its last frame there is silence, found without a search.
TEST(Flac, ACutFileIsReadOnlyOnceInSmallReads)
{
    RunTool({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "long.wav", "synth", "30", "pinknoise"});
    RunTool({"flac", "-s", "long.wav", "-o", "long.flac"});
    constexpr size_t kCutBytes = 512 * 1024;
    const std::string path = WriteTestFile("cut.flac", ByteSpan(ReadBytes(TestPath("long.flac"))).first(kCutBytes));
    const LSoundSource source = OpenFlacFile(path);
    ASSERT_EQ(source->GetLength(), 30 * 44100);

    const uint64_t before = BytesReadSoFar();
    Samples samples(source->GetLength() * 2);
    for (int64_t frame = 0; frame < source->GetLength(); frame += 588)
        source->Read(samples.data() + frame * 2, std::min<int64_t>(588, source->GetLength() - frame));
    // The loop makes 2250 reads, over half of them beyond the last sound. If each of those
    // searched the file again, the total would go far past three times its size.
    EXPECT_LT(BytesReadSoFar() - before, 3 * kCutBytes);

    const Samples heard = ReadAllFrames(OpenWavFile(TestPath("long.wav")));
    const auto lastSound = std::find_if(samples.rbegin(), samples.rend(), [](float sample) { return sample != 0; });
    // The distance from a reverse iterator to rend counts the values up to and including its own,
    // so this is the index just after the last sound.
    const size_t soundEnd = samples.rend() - lastSound;
    // More than one second and less than half of the 30 must be heard, so neither an empty result
    // nor invented sound passes.
    EXPECT_THAT(soundEnd, AllOf(Gt(44100 * 2), Lt(samples.size() / 2)));
    EXPECT_TRUE(std::equal(samples.begin(), samples.begin() + ptrdiff_t(soundEnd), heard.begin()));
}

} // namespace
} // namespace tolvane
