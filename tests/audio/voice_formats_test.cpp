/*
 * Tests the readers for VOC and DSS voice files on small files built bit by bit, whose samples can
 * be worked out by hand. OpenVoc wraps blocks in a header and opens the result directly, while the
 * DSS tests go through OpenAudioForBurn and need the decoder's tables installed first. Reads from
 * several places check that seeking gives the same sound as playing through. Both helpers write to
 * one fixed name, so each call replaces the file of the last.
 */
#include "audio/open_audio.h"
#include "audio/readers/dss_file.h"
#include "audio/readers/voc_reader.h"
#include "base/bits.h"
#include "base/file.h"
#include "base/format.h"
#include "base/path.h"
#include "services/components/components.h"
#include "tests/audio/dss_tables.h"
#include "tests/audio/sounds.h"
#include "tests/support/files.h"
#include "tests/support/recording_task.h"
#include "tests/support/tools.h"

#include <gmock/gmock.h>

#include <cmath>

namespace tolvane {
namespace {

using namespace test;
using namespace testing;

using VocBlock = std::pair<int, LByteBuffer>;

LSoundSource OpenVoc(const std::vector<VocBlock>& blocks)
{
    ByteWriter out;
    // The text ends with the first 0x1A. The second, with the zero after it, is the little-endian
    // offset of the first block: 26, the length of this header.
    out.PaddedText("Creative Voice File\x1A\x1A", 26);
    // No end block is written, so the sound has to end with the file.
    for (const auto& [type, content] : blocks) {
        out.U8(type);
        out.U24Le(content.size());
        out.Bytes(content);
    }
    return OpenVocFile(WriteTestFile("a.voc", out.Data()));
}

// Turns samples back into the unsigned bytes that VOC stores, where 128 is silence: -127/128 at a
// scale of 128 gives 1.
std::vector<int> Levels(const Samples& samples, float scale)
{
    std::vector<int> levels;
    for (const float sample : samples)
        levels.push_back(static_cast<int>(std::lround(sample * scale)) + 128);
    return levels;
}

TEST(Voc, PlaysRepeatsAndSilenceAndSeeksInsideThem)
{
    const LSoundSource source =
        OpenVoc({{1, {131, 0, 1, 2}}, {6, {2, 0}}, {2, {3, 4}}, {7, {}}, {5, {'a', 0}}, {3, {1, 0, 0}}, {2, {5}}});
    EXPECT_EQ(source->GetSampleRate(), 8000);
    EXPECT_THAT(Levels(ReadAllFrames(source), 128), ElementsAre(1, 2, 3, 4, 3, 4, 3, 4, 128, 128, 5));
    // Three frames of the repeat are left at 5, and the sound ends after 11. The last two come out
    // as silence, not as the NaN that ReadFrames filled in.
    EXPECT_THAT(Levels(ReadFrames(source, 5, 8), 128), ElementsAre(4, 3, 4, 128, 128, 5, 128, 128));
}

TEST(Voc, DecodesAdpcmTheSameFromAnyPlace)
{
    const std::vector<VocBlock> blocks = {{1, {131, 1, 128, 0x9F}}, {2, {0x31}}};
    // The first level, 128, is a sample itself. Codes 9 and F subtract 1 and 7; then the step has
    // doubled, so 3 and 1 add 6 and 2. The second block goes on with the level and step of the
    // first.
    EXPECT_THAT(Levels(ReadAllFrames(OpenVoc(blocks)), 128), ElementsAre(128, 127, 120, 126, 128));
    // A fresh source starts at 3, so it has to work through the codes before that to know level
    // and step.
    EXPECT_THAT(Levels(ReadFrames(OpenVoc(blocks), 3, 2), 128), ElementsAre(126, 128));
    // Three codes to a byte, of 3, 3 and 2 bits: +3, then -2 and +4 with the doubled step.
    EXPECT_THAT(Levels(ReadAllFrames(OpenVoc({{1, {131, 2, 100, 0b011'101'01}}})), 128),
                ElementsAre(100, 103, 101, 105));
    // Four codes of 2 bits, which change the level by +4, -8, 0 and +8.
    EXPECT_THAT(Levels(ReadAllFrames(OpenVoc({{1, {131, 3, 100, 0b01'11'00'01}}})), 128),
                ElementsAre(100, 104, 96, 96, 104));
}

// The level that the sound starts from comes once, before the first codes; later blocks hold nothing but codes.
// (ffmpeg starts its prediction from the middle whatever that level is, so it is the middle here.)
TEST(Voc, AdpcmGoesOnAcrossSoundBlocksAsFFmpegDecodesIt)
{
    std::vector<VocBlock> blocks;
    for (const uint32_t seed : {1, 2}) {
        LByteBuffer content = {131, 1};
        const LByteBuffer codes = NoiseBytes(4000, seed);
        content.insert(content.end(), codes.begin(), codes.end());
        blocks.emplace_back(1, content);
    }
    // Replaces the first noise byte, which stands where the starting level belongs.
    blocks[0].second[2] = 128;
    const std::vector<int> ours = Levels(ReadAllFrames(OpenVoc(blocks)), 128);
    // Decodes the file that OpenVoc has just left behind.
    const std::string decoded = RunTool({"ffmpeg", "-v", "error", "-i", TestPath("a.voc"), "-f", "s16le", "-"});
    std::vector<int> theirs;
    for (ByteReader in(AsBytes(decoded)); in.Remaining() >= 2;)
        theirs.push_back(int16_t(in.U16Le()) / 128 + 128);
    // 1 starting level, 3,999 * 2 codes in the first block and 4,000 * 2 in the second.
    EXPECT_EQ(ours.size(), 15'999U);
    EXPECT_TRUE(ours == theirs);
}

// It is a Creative Voice file all the same, which the program for the other kind of ".voc" file cannot help with.
TEST(Voc, ACodecThatIsNotKnownIsNotHandedToADecoderProgram)
{
    EXPECT_EQ(OpenVoc({{1, {131, 5, 1, 2}}})->GetState(), SoundState::UnsupportedCodec);
    RecordingTask task;
    LSoundSource source;
    EXPECT_EQ(OpenAudioForBurn(source, TestPath("a.voc"), task), TaskResult::Failed);
    EXPECT_THAT(task.errors, IsEmpty());
}

TEST(Voc, TakesTheFormatFromTheFirstBlockThatGivesItAndRefusesBadOnes)
{
    // 0xE000 gives 256,000,000 / (65,536 - 57,344) = 31,250 samples a second, or 15,625 for each
    // of two channels. Codec 4 is 16-bit, so the four bytes in the next block are one frame, and
    // that block's own rate and codec don't count.
    const LSoundSource stereo = OpenVoc({{8, {0x00, 0xE0, 4, 1}}, {1, {131, 0, 1, 0, 2, 0}}});
    EXPECT_EQ(stereo->GetSampleRate(), 15625);
    EXPECT_THAT(ToInt16(ReadAllFrames(stereo)), ElementsAre(1, 2));

    EXPECT_TRUE(OpenVoc(std::vector<VocBlock>(49, {1, {131, 0, 1}})).IsUsable());
    EXPECT_EQ(OpenVoc(std::vector<VocBlock>(50, {1, {131, 0, 1}}))->GetState(), SoundState::TooManyBlocks);
    EXPECT_EQ(OpenVoc({{9, {0, 1, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 1}}})->GetState(), SoundState::Corrupt); // no channels
    // The first block ends before its codec byte.
    EXPECT_EQ(OpenVoc({{1, {131}}, {2, {1}}})->GetState(), SoundState::Corrupt);
}

// Seven pulses at 0 to 5 and at 70; then their echo at a lag of 72, halved; then nothing.
void WriteMode0Frame(ByteWriter& bytes, int firstReflection)
{
    // A frame takes 52 + 4 * 63 + 24 = 328 bits, which is 41 bytes.
    BitWriter out(bytes);
    out.Bits(5, firstReflection);
    out.Bits(47, 0);
    for (int subframe = 0; subframe < 4; ++subframe) {
        out.Bits(5, subframe == 1);
        // The positions form one number, a sum of binomials. The pulse at 70 adds 70 choose 7 and
        // those at 0 to 5 add nothing.
        out.Bits(31, 1'198'774'720); // 70 choose 7
        out.Bits(6, subframe == 0);
        // Three bits, one octal digit, for each pulse: 7 for the one at 70 and 4 for the rest,
        // which makes it seven times as strong (952 against 136).
        out.Bits(21, 07'444'444);
    }
    out.Bits(24, 36 + 151 * 23);
}

std::string WriteDssFile(int firstReflection)
{
    ByteWriter frames;
    for (int frame = 0; frame < 20; ++frame)
        WriteMode0Frame(frames, firstReflection);
    frames.PadTo(2 * 506);

    ByteWriter file;
    file.PaddedText("\2ds2", 1024);
    ByteReader data(frames.Data());
    // Blocks hold 506 bytes after their 6-byte header, which counts the frames that begin there.
    // The 13th begins at 12 * 41 = 492 and ends at 533.
    for (const int beginning : {13, 7}) { // the 13th frame runs into the second block
        file.LittleEndian(beginning << 16, 6);
        for (int word = 0; word < 253; ++word)
            file.U16Le(data.U16Be());
    }
    return WriteTestFile("a.ds2", file.Data());
}

TEST(Dss, DecodesPulsesPitchAndFilterAcrossBlocks)
{
    ASSERT_TRUE(InstallDssTables());
    RecordingTask task;
    LSoundSource source;
    ASSERT_EQ(OpenAudioForBurn(source, WriteDssFile(0), task, TestPath()), TaskResult::Done);
    EXPECT_EQ(source->GetSampleRate(), 12000);
    ASSERT_EQ(source->GetLength(), 20 * 288);
    // The first frame, the one split between two blocks, and the last. All are written alike, so
    // they must sound alike wherever reading starts.
    for (const int start : {0, 12 * 288, 19 * 288}) {
        EXPECT_THAT(ToInt16(ReadFrames(source, start, 2)), ElementsAre(136, 150));
        EXPECT_THAT(ToInt16(ReadFrames(source, start + 69, 3)), ElementsAre(0, 952, 95));
        EXPECT_THAT(ToInt16(ReadFrames(source, start + 141, 2)), ElementsAre(0, 476));
    }

    ASSERT_EQ(OpenAudioForBurn(source, WriteDssFile(1), task, TestPath()), TaskResult::Done);
    EXPECT_THAT(ToInt16(ReadFrames(source, 70, 2)), ElementsAre(952, -381)); // 952 (0.1 - 0.5)

    source.Reset();
    task.CancelAtProgress(0.5);
    // The two decodes before used the same task, so its progress is set back first.
    task.progress = 0;
    EXPECT_EQ(OpenAudioForBurn(source, TestPath("a.ds2"), task, TestPath()), TaskResult::Cancelled);
    // Only the input is left: a cancelled decode must clear away its own output.
    EXPECT_THAT(ListTree(TestPath()), ElementsAre("a.ds2"));
}

TEST(Dss, DecodesTheWideBandModeWithALagInEachSubframe)
{
    // Eleven pulses at 0 to 9 and at 60; then their echo at a lag of 64, halved.
    constexpr uint64_t kPositions = 342'700'125'300; // 60 choose 11
    ByteWriter frame;
    BitWriter out(frame);
    out.Bits(38, 0);
    out.Bits(38, 0);
    for (int subframe = 0; subframe < 4; ++subframe) {
        // The lag is stored less 45, in each subframe.
        out.Bits(8, 64 - 45);
        out.Bits(6, subframe == 1);
        out.Bits(40, kPositions);
        out.Bits(6, subframe == 0);
        out.Bits(33, 074'444'444'444);
    }
    ByteWriter file;
    file.PaddedText("\1ds2", 512);
    // One frame begins in this block, and the 6 in the fifth byte picks the mode, where
    // WriteDssFile leaves 0.
    file.LittleEndian(uint64_t{6} << 32 | 1 << 16, 6);
    for (ByteReader data(frame.Data()); !data.AtEnd();)
        file.U16Le(data.U16Be());
    file.PadTo(1024);

    ASSERT_TRUE(InstallDssTables());
    RecordingTask task;
    LSoundSource source;
    ASSERT_EQ(OpenAudioForBurn(source, WriteTestFile("a.ds2", file.Data()), task), TaskResult::Done);
    EXPECT_EQ(source->GetSampleRate(), 16000);
    ASSERT_EQ(source->GetLength(), 256);
    EXPECT_THAT(ToInt16(ReadFrames(source, 0, 2)), ElementsAre(207, 228));
    EXPECT_THAT(ToInt16(ReadFrames(source, 59, 3)), ElementsAre(0, 931, 93));
    EXPECT_THAT(ToInt16(ReadFrames(source, 123, 2)), ElementsAre(0, 466));
}

TEST(Dss, SaysWhyItRefusesAFile)
{
    RecordingTask task;
    LSoundSource source;
    // The tables are not installed in this test, so a file that is otherwise readable is refused
    // with an error that names them.
    EXPECT_EQ(OpenAudioForBurn(source, WriteDssFile(0), task), TaskResult::Failed);
    EXPECT_EQ(OpenAudioForBurn(source, WriteTestFile("b.ds2", "\3enc"), task), TaskResult::Failed);
    EXPECT_THAT(task.errors, ElementsAre(HasSubstr("dsstables"), "This file is encrypted"));
}

} // namespace
} // namespace tolvane
