/*
 * Sends sounds through the WAV, MP3 and audio store writers and checks what arrives, both with
 * outside decoders and with the program's own readers. Several tests push a source through the
 * Write helper into a writer on a path in the test folder, then examine the size, format and
 * samples of the file. Others drive a writer by hand to reach states that a plain copy passes
 * over: reading while writing, taking frames back, going on behind data already there. The
 * settings and the store's records are checked through what they leave behind.
 */
#include "audio/effects/sound_tasks.h"
#include "audio/readers/wav_reader.h"
#include "audio/store/aud_info.h"
#include "audio/store/stored_audio.h"
#include "audio/writers/mp3_writer.h"
#include "audio/writers/wav_writer.h"
#include "base/file.h"
#include "tests/audio/sounds.h"
#include "tests/support/discarding_sound_writer.h"
#include "tests/support/files.h"
#include "tests/support/recording_task.h"
#include "tests/support/tools.h"

#include <gmock/gmock.h>

#include <unistd.h>

namespace tolvane {
namespace {

using namespace test;
using namespace testing;

// The task is gone when the call returns, so a test has the result code to go by, not the
// messages. No caller closes its writer afterwards: a file must be complete once the result is
// Done.
TaskResult Write(const LSoundSource& source, const LSoundWriter& writer)
{
    RecordingTask task;
    return WriteSoundToSink(task, "Writing", source, writer);
}

std::string Probe(const std::string& path, const std::string& entries)
{
    // csv=p=0 leaves out the section name and Trim takes off the line end, so the answer compares
    // directly with text such as "44100,2,224000".
    return std::string(Trim(RunTool({"ffprobe", "-v", "error", "-show_entries", entries, "-of", "csv=p=0", path})));
}

TEST(WavWriter, WritesEveryDepthAsOthersReadIt)
{
    const Samples sound = Sine(440, 44100, 10001);
    for (const int bits : {8, 16, 24, 32}) {
        const std::string path = TestPath("a.wav");
        ASSERT_EQ(Write(MemorySource(sound, 44100, 1), CreateWavFileWriter(path, 44100, 1, bits)), TaskResult::Done);
        // The header takes 46 bytes and the data is padded to an even length: at 24 bits the 10001
        // samples are 30003 bytes and fill 30004, while at 16 bits the 20002 need no padding.
        EXPECT_EQ(GetFileSize(path), 46U + (10001 * bits / 8 + 1) / 2 * 2);
        const Samples decoded = DecodeToFloat(path);
        EXPECT_EQ(decoded.size(), sound.size());
        EXPECT_GT(SignalToNoise(sound, decoded), bits == 8 ? 30 : 80);
        // The line above judges the writer by an outside decoder, and this one judges our reader
        // by the same decoder, so a mistake that writer and reader share cannot cancel itself out.
        EXPECT_GT(SignalToNoise(decoded, ReadAllFrames(OpenWavFile(path))), bits == 8 ? 40 : 80);
    }
}

// Through floats and back, as when a file is decoded into a temporary one.
TEST(WavWriter, GivesBackEverySampleOfAFileOfItsDepth)
{
    for (const int bits : {8, 16, 24}) {
        RunTool({"sox", "-R", "-n", "-r", "48000", "-c", "2", "-b", IntToString(bits), "in.wav", "synth", "1",
                 "whitenoise", "vol", "0.99"});
        ASSERT_EQ(Write(OpenWavFile(TestPath("in.wav")), CreateWavFileWriter(TestPath("out.wav"), 48000, 2, bits)),
                  TaskResult::Done);
        // Raw output has no header, so two files whose headers differ still compare equal when
        // their samples do.
        EXPECT_EQ(RunTool({"sox", "out.wav", "-t", "raw", "-"}), RunTool({"sox", "in.wav", "-t", "raw", "-"})) << bits;
    }
}

TEST(WavWriter, IsFollowedWhileItWritesAndCanTakeFramesBack)
{
    const LSoundWriter writer = CreateWavFileWriter(TestPath("a.wav"), 8000, 1);
    writer->Write(Samples{0.5f, 0.5f, 0.5f}.data(), 3);
    // Opened before Close, so the reader has to work out the length from a file that is still
    // being written.
    const LSoundSource source = OpenWavFile(TestPath("a.wav"));
    EXPECT_TRUE(source->IsGrowing());
    EXPECT_EQ(source->GetLength(), 3);

    writer->Truncate(1);
    writer->Write(Samples{-1}.data(), 1);
    ASSERT_TRUE(writer->Close());
    EXPECT_FALSE(source->IsGrowing());
    // One frame of 0.5 survives the truncation and the -1 lands right behind it. The range starts
    // one frame early and ends one late, and both of those frames read as silence.
    EXPECT_THAT(ReadFrames(source, -1, 4), ElementsAre(0, 0.5f, -1, 0));
}

TEST(WavWriter, GoesOnPastFourGigabytesInAFurtherChunk)
{
    // A frame is five 16-bit channels, 10 bytes. The kept frames end at byte 4294967250 of the
    // data, 6 short of the chunk's limit.
    constexpr int64_t kKept = 0xFFFFFFD8 / 10; // the chunk ends inside the frame after these
    const std::string path = TestPath("a.wav");
    ASSERT_TRUE(FileWriter(path).Truncate(46 + kKept * 10)); // sparse
    const Samples sound = {0.5f, -1, 0.5f, -1, 0, 0.5f, -1, 0.5f, -1, 0, 0, 0.5f, 0, -1, 0.5f};
    const LSoundWriter writer = CreateWavFileWriter(path, 8000, 5, 16, kKept);
    // These 30 bytes straddle the limit: 6 complete the first chunk and 24 go into the next, so
    // the first new frame lies in two chunks.
    ASSERT_TRUE(writer->Write(sound.data(), 3));
    EXPECT_EQ(ReadFrames(OpenWavFile(path), kKept, 3), sound);
    ASSERT_TRUE(writer->Close());

    LBufferedFileReader file(path);
    // The size in the file header stops at the first chunk: 46 + 0xFFFFFFD8 - 8 = 0xFFFFFFFE.
    EXPECT_EQ(AsText(file.ReadBytesAt(4, 4)), "\xFE\xFF\xFF\xFF");
    // The further chunk holds the 24 (0x18) bytes left over. The explicit length of 8 keeps the
    // zero bytes in the comparison.
    EXPECT_EQ(AsText(file.ReadBytesAt(46 + 0xFFFFFFD8ULL, 8)), std::string_view("data\x18\0\0\0", 8));
    EXPECT_EQ(OpenWavFile(path)->GetLength(), kKept + 3);
    EXPECT_EQ(ReadFrames(OpenWavFile(path), kKept, 3), sound);
}

TEST(WriteSoundToSink, WritesTheWholeSoundAtTheWritersRate)
{
    const std::string path = TestPath("a.wav");
    // One second in mono at 8000 Hz has to come out as 44100 stereo frames, so rate and channels
    // are both converted on the way.
    ASSERT_EQ(Write(MemorySource(Sine(440, 8000, 8000, 1, 2), 8000, 1), CreateWavFileWriter(path, 44100, 2)),
              TaskResult::Done);
    const std::vector<int16_t> written = DecodeToInt16(path);
    EXPECT_EQ(written.size(), 2U * 44100);
    // Turned down to fit, not clipped: clipping a sine at half its height would leave two thirds of it at the ends.
    EXPECT_LT(std::ranges::count_if(written, [](int16_t sample) { return sample <= -32767 || sample == 32767; }),
              std::ssize(written) / 4);
}

TEST(WriteSoundToSink, FailsWhenTheDiskFillsOrTheSourceBreaks)
{
    // Gives each attempt a source of its own, so that none starts where a failed one stopped.
    const auto sound = [] { return MemorySource(Sine(440, 44100, 50000), 44100, 1); };
    const LAudioFileId id;
    {
        const FileSizeLimit fullDisk(20000);
        EXPECT_EQ(Write(sound(), CreateWavFileWriter(TestPath("a.wav"), 44100, 1)), TaskResult::Failed);
        EXPECT_EQ(Write(sound(), CreateMp3FileWriter(TestPath("a.mp3"), {}, 44100, 1)), TaskResult::Failed);
        EXPECT_EQ(Write(sound(), CreateAudioStoreWriter(44100, 1, id)), TaskResult::Failed);
    }
    // The size limit has gone out of scope, so what fails here is the folder "no", which does not
    // exist.
    EXPECT_EQ(Write(sound(), CreateMp3FileWriter(TestPath("no/a.mp3"), {}, 44100, 1)), TaskResult::Failed);

    const LSoundSource cut = OpenWavFile(MakeSoundFile("b.wav", 3));
    // The source was opened while the file was whole and still counts on that length. Running out
    // of data early must be a failure, not a shorter sound that counts as Done.
    ASSERT_EQ(truncate(TestPath("b.wav").c_str(), 300000), 0);
    EXPECT_EQ(Write(cut, MakeDiscardingSoundWriter(48000, 1)), TaskResult::Failed);
}

TEST(Mp3Writer, FollowsItsSettings)
{
    const struct {
        Mp3EncoderSettings settings;
        int sampleRate;
        int channels;
        int fileRate;
        int fileChannels;
        std::string bitRate; // as ffprobe works it out for a variable one
        bool tagged = true;  // else the frames are too small for the length, as they are for lame
    } cases[] = {
        {{}, 44100, 2, 44100, 2, "224000"},
        {{.cbrBitRate = 128, .errorProtection = true, .channelMode = Mp3ChannelMode::Mono},
         44100,
         2,
         44100,
         1,
         "128000"},
        {{.cbrBitRate = 320, .channelMode = Mp3ChannelMode::Stereo}, 8000, 1, 44100, 2, "320000"},
        {{.cbrBitRate = 16}, 44100, 6, 16000, 1, "16000", false},
        {{.constantBitRate = false}, 48000, 2, 48000, 2, "39683"},
        {{.constantBitRate = false, .vbrMinBitRate = 8, .vbrMaxBitRate = 24}, 44100, 1, 22050, 1, "12522"},
    };
    for (const auto& [settings, rate, channels, fileRate, fileChannels, bitRate, tagged] : cases) {
        const std::string path = TestPath("a.mp3");
        // Each sound lasts 3 seconds whatever its rate, which is what the duration and the decoded
        // size are measured against.
        const LSoundSource source = MemorySource(Sine(440, rate, 3 * rate, channels), rate, channels);
        ASSERT_EQ(Write(source, CreateMp3FileWriter(path, settings, rate, channels)), TaskResult::Done);
        EXPECT_EQ(Probe(path, "stream=sample_rate,channels,bit_rate"),
                  FormatString("%d,%d,%s", fileRate, fileChannels, bitRate));
        // ffprobe counts whole frames, as it does for the files of lame; a decoder that reads the length in the
        // first frame gives the exact one.
        EXPECT_NEAR(StringToDouble(Probe(path, "format=duration")).value_or(0), 3, 0.1) << fileRate;
        const Samples decoded = DecodeToFloat(path);
        if (tagged) {
            // At 44100 Hz in stereo that is 3 * 44100 * 2 = 264600 samples, without the padding
            // that whole frames bring.
            EXPECT_EQ(decoded.size(), size_t(3) * fileRate * fileChannels) << fileRate;
        }
        // Samples can be compared one by one just where neither the rate nor the channels were
        // converted.
        if (fileRate == rate && fileChannels == channels) {
            EXPECT_GT(SignalToNoise(Sine(440, rate, 3 * rate, channels), decoded), 30) << fileRate;
        }
    }
}

TEST(Mp3Settings, AreStoredAndKeptWithinWhatCanBeEncoded)
{
    Mp3EncoderSettings settings{
        .constantBitRate = false, .vbrMinBitRate = 24, .vbrMaxBitRate = 192, .channelMode = Mp3ChannelMode::Force};
    EXPECT_EQ(settings.Validate(), Mp3SettingsProblem::RangeTooWide);
    settings.Save();
    EXPECT_EQ(GetSetting("MP3Encoder", "ChannelMode"), "2");
    // Save stored the range as it was, 24 to 192. Reading it back raises the minimum to 32, so the
    // expected value is changed here without saving again.
    settings.vbrMinBitRate = 32;
    EXPECT_EQ(ReadMp3EncoderSettings(), settings);
    settings.vbrMinBitRate = 256;
    EXPECT_EQ(settings.Validate(), Mp3SettingsProblem::MaximumBelowMinimum);
}

TEST(AudioStore, KeepsSamplesOverviewAndFormatUntilTheLastHolderGoes)
{
    for (const char* name : {"0.aud", "2.aud"})
        WriteTestFile(name, "");
    const auto store = std::make_shared<LAudioFileStore>(TestPath());
    Samples sound(2 * 600);
    sound[0] = 0.001f;
    sound[2 * 256 + 1] = -1.5f;
    sound[2 * 599] = 0.5f;

    LSoundSource source;
    {
        const LAudioFileId id(store);
        EXPECT_EQ(id.Number(), 1);
        // 0 and 2 are taken by the files and 1 is held by id, so 3 is the next free number. This
        // temporary gives it up at once.
        EXPECT_EQ(LAudioFileId(store).Number(), 3);
        const LSoundWriter writer = CreateAudioStoreWriter(22050, 2, id);
        // The split at 255 falls one frame short of an overview block of 256, so a block has to be
        // carried over from one call to the next.
        ASSERT_TRUE(writer->Write(sound.data(), 255) && writer->Write(&sound[2 * 255], 345) && writer->Close());
        source = OpenStoredAudio(id);
    }
    // Three blocks of 256 frames, each with the peaks above and below zero for left, then right.
    // Full scale is 255: 0.5 gives 127, -1.5 is capped at 255, and 0.001 still shows as 1 instead
    // of vanishing.
    EXPECT_THAT(ReadBytes(TestPath("1.grf")), ElementsAre(1, 0, 0, 0, 0, 0, 0, 255, 127, 0, 0, 0));
    EXPECT_EQ(GetFileSize(TestPath("1.audinfo")), 60U);
    EXPECT_EQ(source->GetSampleRate(), 22050);
    // The id and the writer are gone by now, so the source alone keeps the files. The -1.5 comes
    // back as it was, since the cap applies to the overview and not to the samples.
    EXPECT_EQ(ReadAllFrames(source), sound);
    source.Reset();
    EXPECT_THAT(ListTree(TestPath()), ElementsAre("0.aud", "2.aud"));
}

TEST(AudioStore, RecognisesTheRecordOfAnUnchangedSource)
{
    const std::string original = WriteTestFile("song", "12345");
    // A chunk is its id, the payload's length in 8 bytes, then the payload, which may itself be
    // made of chunks.
    const auto chunk = [](int id, std::string_view payload) {
        ByteWriter out;
        out.U32Le(id);
        out.U64Le(payload.size());
        out.Text(payload);
        return std::string(AsText(out.Data()));
    };
    const auto number = [](int64_t value) { return std::string(reinterpret_cast<char*>(&value), sizeof value); };
    // The record holds the path, the modification time and the size of the source, here the 5
    // bytes of "12345".
    const std::string record =
        chunk(81, original) + chunk(86, number(GetFileInfo(original)->modified)) + chunk(83, number(5));
    const std::string info =
        WriteTestFile("1.audinfo", std::string("lsdf\1\0\x2B\0\0\0\1\0", 12) + chunk(0, chunk(80, record)) + "lsdf");

    EXPECT_TRUE(AudInfoMatchesSource(info));
    // The sixth byte changes the size, so the record stops matching even if the clock gives both
    // versions the same time.
    WriteTestFile("song", "123456");
    EXPECT_FALSE(AudInfoMatchesSource(info));
}

} // namespace
} // namespace tolvane
