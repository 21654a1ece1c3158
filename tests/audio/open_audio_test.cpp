#include "audio/effects/sound_effects.h"
#include "audio/open_audio.h"
#include "audio/readers/dart_file.h"
#include "audio/readers/raw_reader.h"
#include "audio/tags/sound_metadata.h"
#include "audio/writers/wav_writer.h"
#include "base/file.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/format.h"
#include "base/path.h"
#include "base/scope_exit.h"
#include "services/components/components.h"
#include "tests/audio/sounds.h"
#include "tests/support/files.h"
#include "tests/support/limited_run.h"
#include "tests/support/memory_peak.h"
#include "tests/support/mp4_edits.h"
#include "tests/support/recording_task.h"
#include "tests/support/tools.h"

#include <gmock/gmock.h>
#include <unistd.h>

namespace tolvane {
namespace {

using namespace test;
using namespace testing;

struct Format {
    std::string name;
    LStringList options;
    bool exact = true;
};

// A LIST chunk of the title "Title", after what the writer holds.
void AppendTitleChunk(ByteWriter& out)
{
    out.Text("LIST");
    out.U32Le(4 + 8 + 6);
    out.Text("INFOINAM");
    out.U32Le(6);
    out.Text(std::string_view("Title\0", 6));
}

LSoundSource Open(const std::string& path, TaskResult expected = TaskResult::Done)
{
    RecordingTask task;
    LSoundSource source;
    EXPECT_EQ(OpenAudioForBurn(source, path, task, TestPath("temp/")), expected);
    return source;
}

Samples Part(const Samples& samples, int channels, int64_t first, int64_t frames)
{
    return {samples.begin() + first * channels, samples.begin() + (first + frames) * channels};
}

class OpenFormat : public TestWithParam<Format> {};

TEST_P(OpenFormat, GivesWhatFFmpegDecodesAlsoAfterSeeks)
{
    const std::string path = MakeSoundFile("$(x)'\" %d " + GetParam().name, 5.3, GetParam().options);
    const LSoundSource source = Open(path);
    const int channels = source->GetChannels();
    const Samples all = ReadAllFrames(source);

    if (GetParam().exact) {
        EXPECT_TRUE(ToInt16(all) == DecodeToInt16(path));
    } else {
        const Samples expected = DecodeToFloat(path);
        EXPECT_EQ(all.size(), path.ends_with(".m4a") ? size_t{233730} * 2 : expected.size()); // without the padding
        EXPECT_GT(SignalToNoise(expected, all), 60);
    }
    for (const int64_t tenths : {9, 1, 7, 0}) {
        const int64_t first = source->GetLength() * tenths / 10;
        EXPECT_GT(SignalToNoise(Part(all, channels, first, 3000), ReadFrames(source, first, 3000)), 40) << first;
    }
    EXPECT_TRUE(source.IsUsable());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, OpenFormat,
    Values(Format{"s16.WAV"}, Format{"s24.wav", {"-c:a", "pcm_s24le", "-ac", "6"}, false},
           Format{"f64.wav", {"-c:a", "pcm_f64le"}, false}, Format{"alaw.wav", {"-c:a", "pcm_alaw"}},
           Format{"ulaw.wav", {"-c:a", "pcm_mulaw"}}, Format{"adpcm.wav", {"-c:a", "adpcm_ms"}},
           Format{"rf64.wav", {"-rf64", "always"}}, Format{"s16.aiff"}, Format{"s16.au"},
           Format{"s16.flac", {"-sample_fmt", "s16"}}, Format{"s16.voc", {"-c:a", "pcm_s16le"}},
           Format{"alac.m4a", {"-c:a", "alac", "-sample_fmt", "s16p"}}, Format{"cbr.mp3", {}, false},
           Format{"bare_vbr.mp3", {"-q:a", "4", "-write_xing", "0"}, false}, Format{"low.mp3", {"-ar", "22050"}, false},
           Format{"speech.gsm", {"-ar", "8000", "-ac", "1"}, false}, Format{"vorbis.ogg", {}, false},
           Format{"music.opus", {}, false}, Format{"music.wma", {}, false}, Format{"aac.m4a", {"-aac_pns", "0"}, false},
           Format{"no_extension", {"-f", "ac3"}, false}),
    [](const auto& format) { return ReplaceAll(format.param.name, ".", "_"); });

// Every sample back, as whole numbers of the file's depth.
std::vector<int32_t> ToIntegers(const Samples& samples, int bits)
{
    const double scale = std::ldexp(1.0, bits - 1);
    std::vector<int32_t> integers(samples.size());
    std::ranges::transform(samples, integers.begin(), [&](float sample) { return std::lround(sample * scale); });
    return integers;
}

std::vector<int32_t> ReadRawInt32(const std::string& path, int bits)
{
    const LByteBuffer bytes = ReadBytes(path);
    std::vector<int32_t> integers(bytes.size() / 4);
    ByteReader in(bytes);
    for (int32_t& integer : integers)
        integer = in.I32Le() >> (32 - bits);
    return integers;
}

TEST(OpenAudio, GivesBackEverySampleOfWhatOtherProgramsMake)
{
    constexpr int64_t kFrames = 136'710;
    RunTool({"sox", "-R", "-n", "-r", "44100", "-c", "2", "-b", "24", "in24.wav", "synth", "3.1", "pinknoise", "sine",
             "mix", "523", "vol", "0.7"});
    RunTool({"sox", "-R", "-D", "in24.wav", "-b", "16", "in16.wav"});
    RunTool({"sox", "-R", "-D", "in16.wav", "-b", "8", "in8.wav"});
    // Those that sox cannot read are compared with the file that they were made of. WavPack's checks of its blocks
    // and of the MD5 of its samples, and those of the other formats, pass them all.
    const struct {
        std::string name;
        LStringList command;
        int bits; // 0 for lossy coding
        std::string madeOf = {};
    } kFiles[] = {
        {"a.aiff", {"sox", "in16.wav", "a.aiff"}, 16},
        {"a.au", {"sox", "in16.wav", "a.au"}, 16},
        {"a.voc", {"sox", "-D", "in16.wav", "-b", "8", "a.voc"}, 8},
        {"a.flac", {"flac", "-s", "in16.wav", "-o", "a.flac"}, 16},
        {"b.aiff", {"sox", "in24.wav", "b.aiff"}, 24},
        {"b.flac", {"flac", "-s", "-8", "in24.wav", "-o", "b.flac"}, 24},
        {"b.wav", {"sox", "in24.wav", "-e", "signed", "b.wav"}, 24},
        {"a.wv", {"wavpack", "-q", "-m", "in16.wav", "-o", "a.wv"}, 16, "in16.wav"},
        {"b.wv", {"wavpack", "-q", "-m", "-hh", "-x", "in24.wav", "-o", "b.wv"}, 24, "in24.wav"},
        {"c.wv", {"wavpack", "-q", "-m", "in8.wav", "-o", "c.wv"}, 8, "in8.wav"},
        {"d.wv", {"ffmpeg", "-v", "error", "-i", "in24.wav", "-c:a", "wavpack", "d.wv"}, 24, "in24.wav"},
        {"c.mka", {"ffmpeg", "-v", "error", "-i", "in24.wav", "-c:a", "flac", "c.mka"}, 24, "in24.wav"},
        {"c.oga", {"flac", "-s", "--ogg", "in16.wav", "-o", "c.oga"}, 16, "in16.wav"},
        {"a.tta", {"ffmpeg", "-v", "error", "-i", "in16.wav", "a.tta"}, 16, "in16.wav"},
        {"a.ape", {"sh", "-c", "jmac c2 in16.wav a.ape >/dev/null"}, 16, "in16.wav"},
        {"a.mp3", {"lame", "--quiet", "-V", "2", "in16.wav", "a.mp3"}, 0},
        {"a.ogg", {"sox", "in16.wav", "a.ogg"}, 0},
    };
    for (const auto& [name, command, bits, madeOf] : kFiles) {
        RunTool(command);
        const LSoundSource source = Open(TestPath(name));
        ASSERT_EQ(source->GetLength(), kFrames) << name;
        const Samples all = ReadAllFrames(source);
        if (bits == 0) {
            EXPECT_GT(SignalToNoise(DecodeToFloat(TestPath("in16.wav")), all), 15) << name;
            continue;
        }
        RunTool({"sox", madeOf.empty() ? name : madeOf, "-t", "s32", "expected.raw"});
        const std::vector<int32_t> expected = ReadRawInt32(TestPath("expected.raw"), bits);
        EXPECT_TRUE(ToIntegers(all, bits) == expected) << name;
        EXPECT_TRUE(ToIntegers(ReadFrames(source, 99'999, 5000), bits) ==
                    std::vector(expected.begin() + 2 * 99'999, expected.begin() + 2 * 104'999))
            << name;
    }
}

// A sample of 16 bits comes out as it went in, whatever depth carries it; other depths round as other programs do.
TEST(OpenAudio, GivesCdSamplesAsOtherProgramsConvertThem)
{
    RunTool({"sox", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", "in16.wav", "synth", "1", "whitenoise", "vol",
             "0.9"});
    const std::vector<int16_t> original = DecodeToInt16(TestPath("in16.wav"));
    const struct {
        std::string name;
        LStringList command;
        bool holdsTheOriginal;
    } kFiles[] = {
        {"s24.wav", {"sox", "in16.wav", "-b", "24", "s24.wav"}, true},
        {"s32.wav", {"sox", "in16.wav", "-b", "32", "s32.wav"}, true},
        {"f32.wav", {"sox", "in16.wav", "-e", "floating-point", "-b", "32", "f32.wav"}, true},
        {"s24.flac", {"flac", "-s", "s24.wav", "-o", "s24.flac"}, true},
        {"u8.wav", {"sox", "-D", "in16.wav", "-b", "8", "u8.wav"}, false},
        {"f32noise.wav",
         {"sox", "-R", "-n", "-r", "44100", "-c", "2", "-e", "floating-point", "-b", "32", "f32noise.wav", "synth", "1",
          "pinknoise", "vol", "0.8"},
         false},
    };
    for (const auto& [name, command, holdsTheOriginal] : kFiles) {
        RunTool(command);
        const std::vector<int16_t> ours = ToInt16(ReadAllFrames(Open(TestPath(name))));
        EXPECT_TRUE(ours == DecodeToInt16(TestPath(name))) << name;
        EXPECT_TRUE(!holdsTheOriginal || ours == original) << name;
    }
}

// WavPack's MD5 covers the samples as the file stores them, at any depth and on any number of channels: each file
// opens, as wvunpack finds it whole, and none opens once the MD5 that it states is changed.
TEST(OpenAudio, ChecksTheMd5OfWavPackInEveryLayout)
{
    const LStringList kLayouts[] = {
        {"-r", "48000", "-c", "6", "-b", "24"},
        {"-c", "2", "-e", "floating-point", "-b", "32"},
        {"-c", "1", "-b", "16"},
        {"-c", "2", "-b", "8"},
    };
    for (const LStringList& layout : kLayouts) {
        SCOPED_TRACE(Join(layout, " "));
        LStringList synth = {"sox", "-R", "-n"};
        synth.insert(synth.end(), layout.begin(), layout.end());
        synth.insert(synth.end(), {"in.wav", "synth", "1", "pinknoise"});
        RunTool(synth);
        RunTool({"wavpack", "-q", "-y", "-m", "in.wav", "-o", "in.wv"});
        RunTool({"wvunpack", "-qvm", "in.wv"});
        EXPECT_TRUE(Open(TestPath("in.wv"))->IsUsable());

        std::string file = ReadText(TestPath("in.wv"));
        const size_t md5 = file.rfind("\x26\x08"); // its id and its size in words, in the block after the sound
        ASSERT_NE(md5, std::string::npos);
        file[md5 + 2] ^= 1;
        Open(WriteTestFile("changed.wv", file), TaskResult::Failed);
    }
}

// As files joined end to end are: each part is read whole, in the format of the first and in stereo.
TEST(OpenAudio, ReadsEveryPartOfAStreamWhoseFormatChanges)
{
    const struct {
        std::string name;
        std::vector<std::pair<int, std::string>> parts; // channels and rate
    } kStreams[] = {
        {"channels.flac", {{1, "44100"}, {2, "44100"}, {6, "44100"}}},
        {"rate.flac", {{2, "44100"}, {2, "48000"}}},
    };
    constexpr double kPartSeconds = 1.5;
    for (const auto& [name, parts] : kStreams) {
        LByteBuffer joined;
        for (size_t i = 0; i < parts.size(); ++i) {
            const auto& [channels, rate] = parts[i];
            const std::string part = FormatString("part%zu.flac", i);
            RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                     FormatString("sine=f=%zu:r=%s:d=%g", 300 + 100 * i, rate, kPartSeconds), "-ac",
                     IntToString(channels), "-c:a", "flac", part});
            const LByteBuffer bytes = ReadBytes(TestPath(part));
            joined.insert(joined.end(), bytes.begin(), bytes.end());
        }
        LSoundSource source = Open(WriteTestFile(name, joined));
        ASSERT_TRUE(source.IsUsable()) << name;
        ConvertSoundFormat(44100, 2, source);
        const auto expectedFrames = static_cast<int64_t>(parts.size() * kPartSeconds * 44100);
        EXPECT_NEAR(source->GetLength(), expectedFrames, 64) << name;

        // The last part sounds as it does alone.
        RunTool({"ffmpeg", "-v", "error", "-y", "-i", FormatString("part%zu.flac", parts.size() - 1), "-ac", "2", "-ar",
                 "44100", "last.wav"});
        const Samples last = DecodeToFloat(TestPath("last.wav"));
        constexpr int64_t kCompared = 22050;
        const int64_t lastStart = std::ssize(last) / 2 - kCompared - 4410;
        const int64_t joinedStart = source->GetLength() - (std::ssize(last) / 2 - lastStart);
        double best = -100; // the resampler may have held a few frames back
        for (int64_t shift = -64; shift <= 64; ++shift)
            best = std::max(best, SignalToNoise(Part(last, 2, lastStart, kCompared),
                                                ReadFrames(source, joinedStart + shift, kCompared)));
        EXPECT_GT(best, 30) << name;
    }
}

// FFmpeg would read the ID3 tags in front of the sound, pictures and all, each time that it opens the file.
TEST(OpenAudio, LeavesThePictureOfATagInFrontOnTheDiskAndDecodesTheSameSamples)
{
    constexpr uint32_t kPictureBytes = 64 << 20;
    for (const char* name : {"a.mp3", "a.aac"}) {
        const std::string plain = MakeSoundFile(name, 2.5);
        const std::string tagged = WriteWithPictureTag(std::string("tagged ") + name, kPictureBytes, ReadBytes(plain));
        const Samples expected = ReadAllFrames(Open(plain));

        const MemoryPeak peak;
        const LSoundSource source = Open(tagged);
        EXPECT_TRUE(ReadAllFrames(source) == expected) << name;
        EXPECT_TRUE(ReadFrames(source, 44100, 4410) == Part(expected, 2, 44100, 4410)) << name;
        EXPECT_LT(peak.GrowthBytes(), kPictureBytes / 2) << name;

        // The size of a tag has seven bits in each byte; FFmpeg takes a header with more for no tag.
        ByteWriter noTag;
        noTag.Text(std::string_view("ID3\4\0\0\x7F\x7F\x7F\xFF", 10));
        noTag.Bytes(ReadBytes(plain));
        const std::string untagged = WriteTestFile(std::string("no tag ") + name, noTag.Data());
        EXPECT_EQ(ReadAllFrames(Open(untagged)).size(), DecodeToFloat(untagged).size()) << name;
    }
}

// How a test damages a file: a stretch of it zeroed, at its start, in its middle or to its end, or its second half
// cut off, as a download that stopped leaves it; or the count of frames in an MP3 file's Info frame misstated. A tag
// that a tagger appends, an ID3v2.4 one with its footer or Lyrics3 before the ID3v1 tag, is no damage.
enum class Damage {
    None,
    Zeroed20Kb,
    QuarterZeroed,
    HalfZeroed,
    HalfCut,
    StartZeroed,
    EndZeroed,
    FramesMisstated,
    Id3v2Appended,
    Lyrics3Appended
};
constexpr std::string_view kDamageNames[] = {"whole",      "zeroed 20 KB", "quarter zeroed", "half zeroed",
                                             "half cut",   "start zeroed", "end zeroed",     "frames misstated",
                                             "id3 at end", "lyrics at end"};

LByteBuffer AppendedId3v2Tag()
{
    const auto syncSafe = [](ByteWriter& out, uint32_t size) {
        for (const int shift : {21, 14, 7, 0})
            out.U8((size >> shift) & 0x7F);
    };
    ByteWriter frames;
    for (const auto& [id, text] : {std::pair{"TIT2", "Appended title"}, {"TPE1", "Someone"}, {"TALB", "Album"}}) {
        frames.Text(id);
        syncSafe(frames, uint32_t(std::string_view(text).size() + 1));
        frames.U16Be(0);
        frames.U8(3); // UTF-8
        frames.Text(text);
    }
    frames.Zeros(256); // padding is not allowed with a footer, but taggers write it
    ByteWriter tag;
    for (const std::string_view mark : {"ID3", "3DI"}) {
        if (mark == "3DI")
            tag.Bytes(frames.Data());
        tag.Text(mark);
        tag.U16Be(0x0400);
        tag.U8(0x10); // a footer follows
        syncSafe(tag, uint32_t(frames.Data().size()));
    }
    return tag.Take();
}

LByteBuffer AppendedLyricsAndId3v1Tag()
{
    ByteWriter lyrics;
    lyrics.Text("LYRICSBEGIN");
    for (const auto& [id, text] : {std::pair{"IND", "10"}, {"LYR", "[00:01]la la la\r\n[00:03]lo lo lo"}, {"ETT", "T"}})
        lyrics.Text(FormatString("%s%05zu%s", id, std::string_view(text).size(), text));
    lyrics.Text(FormatString("%06zu", lyrics.Data().size()));
    lyrics.Text("LYRICS200");
    lyrics.Text("TAG");
    for (const char* field : {"Title", "Artist", "Album"})
        lyrics.PaddedText(field, 30);
    lyrics.Text("2020");
    lyrics.Zeros(30);
    lyrics.U8(255);
    return lyrics.Take();
}

void Spoil(const std::string& name, Damage damage)
{
    LByteBuffer bytes = ReadBytes(TestPath(name));
    const size_t size = bytes.size();
    const auto zero = [&](size_t from, size_t count) { std::fill_n(bytes.begin() + ptrdiff_t(from), count, 0); };
    switch (damage) {
    case Damage::None:
        return;
    case Damage::Zeroed20Kb:
        zero(size / 2, 20'000);
        break;
    case Damage::QuarterZeroed:
        zero(size * 3 / 8, size / 4);
        break;
    case Damage::HalfZeroed:
        zero(size / 4, size / 2);
        break;
    case Damage::HalfCut:
        bytes.resize(size / 2);
        break;
    case Damage::StartZeroed:
        zero(0, size / 10);
        break;
    case Damage::EndZeroed:
        zero(size * 85 / 100, size - size * 85 / 100);
        break;
    case Damage::FramesMisstated: {
        const size_t info = AsText(bytes).find("Info");
        EXPECT_NE(info, std::string::npos);
        ByteWriter frames(bytes);
        frames.Seek(info + 8); // after the flags
        frames.U32Be(10'000'000);
        bytes = frames.Take();
        break;
    }
    case Damage::Id3v2Appended:
    case Damage::Lyrics3Appended: {
        const LByteBuffer tag = damage == Damage::Id3v2Appended ? AppendedId3v2Tag() : AppendedLyricsAndId3v1Tag();
        bytes.insert(bytes.end(), tag.begin(), tag.end());
        break;
    }
    }
    WriteTestFile(name, bytes);
}

// Seconds of the file's first sound stream, as ffmpeg decodes it, also where it stops at damage.
double DecodedSeconds(const std::string& path)
{
    const ProgramResult decoded =
        TryTool({"ffmpeg", "-v", "quiet", "-i", path, "-map", "0:a:0", "-ac", "2", "-ar", "44100", "-f", "s16le", "-"});
    return double(decoded.output.size()) / (4 * 44100);
}

// Edits that each show all of the media: FFmpeg would make packets of every sample once for each of them, far more
// than the file holds. The file is read once, in the order of its media, in a bounded time and memory.
TEST(OpenAudio, ReadsAnM4aWhoseEditsShowItOverAndOverOnce)
{
    constexpr int kSeconds = 128;
    constexpr int64_t kRate = 8000;
    const struct {
        std::string name;
        LStringList codec;
        int edits;
    } kFiles[] = {{"aac.m4a", {"-c:a", "aac", "-b:a", "16k"}, 200'000}, {"alac.m4a", {"-c:a", "alac"}, 800'000}};
    std::vector<std::string> paths;
    for (const auto& [name, codec, edits] : kFiles) {
        LStringList options = {"-ar", std::to_string(kRate), "-ac", "1"};
        options.insert(options.end(), codec.begin(), codec.end());
        const std::string made = MakeSoundFile(name, kSeconds, options);
        paths.push_back(
            WriteWithEditList(made, MakeEditList(edits, kSeconds * 1000, kSeconds * 1000), "edits-" + name));
    }
    for (const std::string& path : paths) {
        EXPECT_TRUE(PassesWithinLimits([&] {
            const LSoundSource source = Open(path);
            return source.IsUsable() && std::abs(source->GetLength() - kSeconds * kRate) < 4096;
        })) << path;
    }
}

// Where a decoder refuses damage, a container resyncs after it or a stream ends early, the packets hide what is lost;
// the file's stated length, the time stamps of its packets and the bytes passed over tell it, as near as decoding the
// file whole and damaged with ffmpeg does. Healthy files of the same kinds lose nothing. Each file is read where a
// hang or a runaway allocation cannot hold the test.
TEST(OpenAudio, TellsHowMuchSoundALossyFileLostToDamage)
{
    const auto withVideo = [](const std::string& video, const std::string& sound) {
        return LStringList{"-f", "lavfi", "-i", "testsrc=s=160x120:r=25", "-shortest", "-c:v", video, "-c:a", sound};
    };
    const LStringList cbr = {"-c:a", "libmp3lame", "-b:a", "128k"};
    const LStringList vbr = {"-c:a", "libmp3lame", "-q:a", "4"};
    const LStringList m4a = {"-c:a", "aac", "-movflags", "+faststart"};
    const struct {
        std::string kind;
        LStringList options;
        Damage damage;
    } kFiles[] = {
        {"cbr.mp3", cbr, Damage::None},
        {"vbr.mp3", vbr, Damage::None},
        {"tagged.mp3", {"-c:a", "libmp3lame", "-write_id3v1", "1", "-metadata", "title=T"}, Damage::None},
        {"aac.m4a", {}, Damage::None},
        {"ac3.ac3", {}, Damage::None},
        {"alac.m4a", {"-c:a", "alac"}, Damage::None},
        {"video.mp4", withVideo("mpeg4", "aac"), Damage::None},
        {"vorbis.ogg", {"-c:a", "libvorbis"}, Damage::None},
        {"music.opus", {}, Damage::None},
        {"music.wma", {}, Damage::None},
        {"aac.mka", {"-c:a", "aac"}, Damage::None},
        {"video.mkv", withVideo("mpeg4", "aac"), Damage::None},
        {"video.ts", withVideo("mpeg4", "aac"), Damage::None},
        {"cbr.mp3", cbr, Damage::Zeroed20Kb},
        {"cbr.mp3", cbr, Damage::QuarterZeroed},
        {"cbr.mp3", cbr, Damage::HalfZeroed},
        {"cbr.mp3", cbr, Damage::HalfCut},
        {"vbr.mp3", vbr, Damage::Zeroed20Kb},
        {"vbr.mp3", vbr, Damage::HalfZeroed},
        {"vbr.mp3", vbr, Damage::HalfCut},
        {"adts.aac", {}, Damage::Zeroed20Kb},
        {"adts.aac", {}, Damage::HalfZeroed},
        {"aac.m4a", m4a, Damage::Zeroed20Kb},
        {"aac.m4a", m4a, Damage::HalfZeroed},
        {"aac.m4a", m4a, Damage::HalfCut},
        {"vorbis.ogg", {"-c:a", "libvorbis"}, Damage::Zeroed20Kb},
        {"vorbis.ogg", {"-c:a", "libvorbis"}, Damage::HalfZeroed},
        {"music.opus", {}, Damage::Zeroed20Kb},
        {"music.opus", {}, Damage::HalfZeroed},
        {"music.wma", {}, Damage::Zeroed20Kb},
        {"aac.mka", {"-c:a", "aac"}, Damage::Zeroed20Kb},
        {"video.mkv", withVideo("mpeg4", "aac"), Damage::Zeroed20Kb},
        {"video.ts", withVideo("mpeg4", "aac"), Damage::Zeroed20Kb},
        {"video.avi", withVideo("mpeg4", "libmp3lame"), Damage::Zeroed20Kb},
        {"video.flv", withVideo("flv1", "aac"), Damage::Zeroed20Kb},
        {"cbr.mp3", cbr, Damage::StartZeroed},
        {"bare vbr.mp3", {"-c:a", "libmp3lame", "-q:a", "4", "-write_xing", "0"}, Damage::StartZeroed},
        {"adts.aac", {}, Damage::StartZeroed},
        {"adts.aac", {}, Damage::EndZeroed},
        {"cbr.mp3", cbr, Damage::FramesMisstated},
        {"cbr.mp3", cbr, Damage::Id3v2Appended},
        {"vbr.mp3", vbr, Damage::Lyrics3Appended},
        {"adts.aac", {}, Damage::Id3v2Appended},
    };
    constexpr double kSeconds = 6;
    for (const auto& [kind, options, damage] : kFiles) {
        const std::string name = FormatString("%s %s", kDamageNames[size_t(damage)], kind);
        const std::string path = MakeSoundFile(name, kSeconds, options);
        SCOPED_TRACE(name);
        const double whole = DecodedSeconds(path);
        Spoil(name, damage);
        const double lost = whole - DecodedSeconds(path);
        const bool appended = damage == Damage::Id3v2Appended || damage == Damage::Lyrics3Appended;
        const bool losesSound = damage != Damage::None && damage != Damage::FramesMisstated && !appended;
        ASSERT_EQ(lost > 0.1, losesSound) << lost;

        DeleteFile(TestPath("told"));
        DeleteFile(TestPath("read"));
        EXPECT_TRUE(PassesWithinLimits([&] {
            const LSoundSource source = Open(path);
            const int64_t readMs = std::ssize(ReadAllFrames(source)) * 1000 / std::max(source->GetChannels(), 1) /
                                   std::max(source->GetSampleRate(), 1);
            int64_t lostMs = -1;
            return source.IsUsable() && source->Query(SoundQuery::LostMilliseconds, lostMs) &&
                   !WriteTestFile("told", IntToString(lostMs)).empty() &&
                   !WriteTestFile("read", IntToString(readMs)).empty();
        }));
        const double told = double(ParseNumber(ReadText(TestPath("told")))) / 1000;
        EXPECT_NEAR(told, lost, std::max(0.2, lost / 10));
        EXPECT_EQ(told > 0, losesSound) << told;
        // A tag at the end adds no frame of silence.
        if (appended) {
            EXPECT_NEAR(double(ParseNumber(ReadText(TestPath("read")))) / 1000, DecodedSeconds(path), 0.002);
        }
    }
}

// An AVI streamed to a pipe keeps its writer's placeholders for its counts of frames, with pictures or without: its
// sound is as long as its packets, and none of it is lost.
TEST(OpenAudio, AnAviStreamedToAPipeLosesNoSound)
{
    const LStringList sound = {"-f", "lavfi", "-i", "sine=r=44100:d=5"};
    const LStringList pictures = {"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=5", "-c:v", "mpeg4"};
    for (const bool withPictures : {true, false}) {
        LStringList command = {"ffmpeg", "-v", "error"};
        command.insert(command.end(), sound.begin(), sound.end());
        if (withPictures)
            command.insert(command.end(), pictures.begin(), pictures.end());
        command.insert(command.end(), {"-c:a", "libmp3lame", "-f", "avi", "pipe:1"});
        const std::string path = WriteTestFile(withPictures ? "film.avi" : "sound.avi", RunTool(command));
        SCOPED_TRACE(path);
        const LSoundSource source = Open(path);
        int64_t lostMs = -1;
        ASSERT_TRUE(source.IsUsable() && source->Query(SoundQuery::LostMilliseconds, lostMs));
        EXPECT_EQ(lostMs, 0);
        EXPECT_NEAR(double(source->GetLength()) / source->GetSampleRate(), 5, 0.1);
    }
}

// The header of an uncompressed file of CD sound that states so many bytes of samples, which follow it.
LByteBuffer UncompressedHeader(std::string_view format, uint64_t statedBytes)
{
    constexpr uint32_t kRate = 44100;
    constexpr uint16_t kChannels = 2;
    constexpr uint16_t kBits = 16;
    const auto pcmFormat = [&](ByteWriter& out) {
        for (const uint64_t field : {kRate, kRate * kChannels * kBits / 8})
            out.U32Le(field);
        out.U16Le(kChannels * kBits / 8);
        out.U16Le(kBits);
    };
    ByteWriter out;
    if (format == "wav") {
        out.Text("RIFF");
        out.U32Le(std::min<uint64_t>(statedBytes + 36, UINT32_MAX));
        out.Text("WAVEfmt ");
        out.U32Le(16);
        out.U16Le(1);
        out.U16Le(kChannels);
        pcmFormat(out);
        out.Text("data");
        out.U32Le(statedBytes);
    } else if (format == "rf64.wav") {
        out.Text("RF64");
        out.U32Le(UINT32_MAX);
        out.Text("WAVEds64");
        out.U32Le(28);
        for (const uint64_t size : {statedBytes + 72, statedBytes, statedBytes / 4})
            out.U64Le(size);
        out.U32Le(0);
        out.Text("fmt ");
        out.U32Le(16);
        out.U16Le(1);
        out.U16Le(kChannels);
        pcmFormat(out);
        out.Text("data");
        out.U32Le(UINT32_MAX);
    } else if (format == "w64") {
        const auto guid = [&](std::string_view id, std::string_view rest) {
            out.Text(id);
            out.Text(rest);
        };
        constexpr std::string_view kRiff("\x2E\x91\xCF\x11\xA5\xD6\x28\xDB\x04\xC1\x00\x00", 12);
        constexpr std::string_view kOthers("\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A", 12);
        guid("riff", kRiff);
        out.U64Le(40 + 40 + 24 + statedBytes);
        guid("wave", kOthers);
        guid("fmt ", kOthers);
        out.U64Le(24 + 16);
        out.U16Le(1);
        out.U16Le(kChannels);
        pcmFormat(out);
        guid("data", kOthers);
        out.U64Le(24 + statedBytes);
    } else if (format == "aiff") {
        out.Text("FORM");
        out.U32Be(std::min<uint64_t>(4 + 26 + 16 + statedBytes, UINT32_MAX));
        out.Text("AIFFCOMM");
        out.U32Be(18);
        out.U16Be(kChannels);
        out.U32Be(statedBytes / 4);
        out.U16Be(kBits);
        out.Text(std::string_view("\x40\x0E\xAC\x44\0\0\0\0\0\0", 10)); // 44100 as an 80-bit float
        out.Text("SSND");
        out.U32Be(std::min<uint64_t>(statedBytes + 8, UINT32_MAX));
        out.U64Be(0);
    } else if (format == "au") {
        out.Text(".snd");
        for (const uint64_t field : {uint64_t{24}, statedBytes, uint64_t{3}, uint64_t{kRate}, uint64_t{kChannels}})
            out.U32Be(field);
    }
    return out.Take();
}

// A file that holds fewer bytes of samples than its header states was cut short, whatever the size that it states:
// it is as long as the sound that it holds, and reading that to its end finds it damaged. One that holds them all
// is whole, also past the 2 and 4 GB that 32 bits of a size can count. The samples lie sparse on the disk.
TEST(OpenAudio, JudgesAnUncompressedFileByTheBytesThatItHolds)
{
    constexpr uint64_t kSecond = 176'400;
    constexpr uint64_t kLong = 0x1'2000'0000; // four and a half gigabytes
    const struct {
        uint64_t stated;
        uint64_t held;
    } kSizes[] = {
        {10 * kSecond, 10 * kSecond},
        {10 * kSecond, 5 * kSecond},
        {10 * kSecond, 10 * kSecond - 4000}, // a thousand frames short
        {kLong, kLong},
        {0x9000'0000, 0x9000'0000},
        {kLong, kSecond},
        {0x9000'0000, 2 * kSecond},
        {0x7FF0'0000, 2 * kSecond}, // more than a CD holds
        {1'000'000'000, 2 * kSecond},
    };
    for (const std::string_view format : {"wav", "rf64.wav", "w64", "aiff", "au"}) {
        for (const auto& [stated, held] : kSizes) {
            if (stated > UINT32_MAX && !format.starts_with("rf64") && format != "w64")
                continue; // their sizes have 32 bits
            const std::string name = FormatString("%llu of %llu.%s", (unsigned long long)held,
                                                  (unsigned long long)stated, std::string(format).c_str());
            SCOPED_TRACE(name);
            const LByteBuffer header = UncompressedHeader(format, stated);
            const std::string path = WriteTestFile(name, header);
            ASSERT_EQ(truncate(path.c_str(), off_t(header.size() + held)), 0);

            DeleteFile(TestPath("told"));
            EXPECT_TRUE(PassesWithinLimits([&] {
                const LSoundSource source = Open(path);
                const int64_t length = source->GetLength();
                ReadFrames(source, length - 1000, 1000);
                return !WriteTestFile("told", FormatString("%lld %d", (long long)length, source.IsUsable())).empty();
            }));
            EXPECT_EQ(ReadText(TestPath("told")),
                      FormatString("%llu %d", (unsigned long long)(held / 4), held == stated));
        }
    }
}

enum class Harm {
    None,
    CutLastByte,
    CutLastFrame,
    CutToItsStart,
    ChangedMark,
    ChangedRate,
    FirstBlockGone,
    FirstBlockChanged
};

// The bytes of the file after the harm. A WavPack file loses its first block, and an APE file states 48000 Hz.
LByteBuffer Harmed(LByteBuffer bytes, Harm harm)
{
    constexpr size_t kApeRateOffset = 72; // after the descriptor, in the header
    switch (harm) {
    case Harm::None:
        break;
    case Harm::CutLastByte:
        bytes.pop_back();
        break;
    case Harm::CutLastFrame: // some 12 ms of sound, less than a frame of any of them
        bytes.resize(bytes.size() - 1000);
        break;
    case Harm::CutToItsStart:
        bytes.resize(bytes.size() / 20);
        break;
    case Harm::ChangedMark:
        bytes[3] ^= 1;
        break;
    case Harm::ChangedRate:
        bytes[kApeRateOffset] = 0x80;
        bytes[kApeRateOffset + 1] = 0xBB;
        break;
    case Harm::FirstBlockChanged:
        bytes[100] ^= 0x10;
        break;
    case Harm::FirstBlockGone: {
        ByteReader header(ByteSpan(bytes).subspan(4, 4));
        bytes.erase(bytes.begin(), bytes.begin() + 8 + header.U32Le());
        break;
    }
    }
    return bytes;
}

// Each lossless format that FFmpeg reads, and WavPack, states how many samples it holds. A file that gives a single
// one less is damaged, and so is one whose header disagrees with its sound or that ends before its sound begins: it
// fails by name, at once or when the burn checks the whole file first. Each healthy file gives every sample.
TEST(OpenAudio, HoldsALosslessFileToTheSamplesThatItStates)
{
    constexpr int64_t kFrames = 264'600;
    RunTool({"sox", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", "whole.wav", "synth", "6", "pinknoise", "gain",
             "-6"});
    const LStringList kEncodings[] = {
        {"flac", "-s", "--ogg", "whole.wav", "-o", "whole.oga"},
        {"flac", "-s", "whole.wav", "-o", "whole.flac"},
        {"ffmpeg", "-v", "error", "-i", "whole.wav", "-c:a", "flac", "whole.mka"},
        {"ffmpeg", "-v", "error", "-i", "whole.wav", "-c:a", "flac", "-strict", "-2", "-movflags", "+faststart",
         "whole.mp4"},
        // Without the tag after its frames, so that its last byte is one of its sound.
        {"ffmpeg", "-v", "error", "-i", "whole.wav", "-map_metadata", "-1", "-fflags", "+bitexact", "whole.tta"},
        {"sh", "-c", "jmac c2 whole.wav whole.ape >/dev/null"},
        {"wavpack", "-q", "-y", "whole.wav", "-o", "whole.wv"},
        // PCM and ALAC in Matroska state their length as a time; their segment and blocks state their bytes. A
        // writer that streams leaves the segment's size unknown.
        {"ffmpeg", "-v", "error", "-i", "whole.wav", "-c:a", "pcm_s16le", "whole-pcm.mka"},
        {"ffmpeg", "-v", "error", "-i", "whole.wav", "-c:a", "alac", "whole-alac.mka"},
        {"sh", "-c", "ffmpeg -v error -i whole.wav -c:a alac -f matroska - >whole-streamed.mka"},
        {"ffmpeg", "-v", "error", "-i", "whole.wav", "-c:a", "alac", "-movflags", "+faststart", "whole.m4a"},
    };
    for (const LStringList& encoding : kEncodings)
        RunTool(encoding);

    const struct {
        const char* whole;
        Harm harm;
    } kCases[] = {
        {"whole.oga", Harm::None},
        {"whole.oga", Harm::CutLastByte},
        {"whole.oga", Harm::CutLastFrame},
        {"whole.oga", Harm::CutToItsStart},
        {"whole.mka", Harm::None},
        {"whole.mka", Harm::CutLastFrame},
        {"whole.mka", Harm::CutToItsStart},
        {"whole.mp4", Harm::None},
        {"whole.mp4", Harm::CutLastFrame},
        {"whole-pcm.mka", Harm::None},
        {"whole-pcm.mka", Harm::CutLastByte},
        {"whole-pcm.mka", Harm::CutLastFrame},
        {"whole-pcm.mka", Harm::CutToItsStart},
        {"whole-alac.mka", Harm::None},
        {"whole-alac.mka", Harm::CutLastByte},
        {"whole-alac.mka", Harm::CutLastFrame},
        {"whole-alac.mka", Harm::CutToItsStart},
        {"whole-streamed.mka", Harm::None},
        {"whole-streamed.mka", Harm::CutLastByte},
        {"whole-streamed.mka", Harm::CutLastFrame},
        {"whole.m4a", Harm::None},
        {"whole.m4a", Harm::CutLastByte},
        {"whole.m4a", Harm::CutLastFrame},
        {"whole.tta", Harm::None},
        {"whole.tta", Harm::CutLastByte},
        {"whole.tta", Harm::CutLastFrame},
        {"whole.tta", Harm::CutToItsStart},
        {"whole.ape", Harm::None},
        {"whole.ape", Harm::CutLastByte},
        {"whole.ape", Harm::CutLastFrame},
        {"whole.ape", Harm::CutToItsStart},
        {"whole.ape", Harm::ChangedRate},
        {"whole.wv", Harm::None},
        {"whole.wv", Harm::CutLastByte},
        {"whole.wv", Harm::CutLastFrame},
        {"whole.wv", Harm::FirstBlockGone},
        {"whole.wv", Harm::FirstBlockChanged},
        {"whole.flac", Harm::ChangedMark},
    };
    for (const auto& [whole, harm] : kCases) {
        const std::string path =
            WriteTestFile(FormatString("%d-%s", int(harm), whole), Harmed(ReadBytes(TestPath(whole)), harm));
        SCOPED_TRACE(path);
        DeleteFile(TestPath("told"));
        EXPECT_TRUE(PassesWithinLimits([&] {
            RecordingTask task;
            LSoundSource source;
            const bool opened = OpenAudioForBurn(source, path, task, TestPath("temp/")) == TaskResult::Done;
            const bool passed = opened && source->CheckWholeFile(task) == SoundCheck::Passed;
            return !WriteTestFile("told", FormatString("%d %d %lld %d", opened, passed,
                                                       (long long)(opened ? source->GetLength() : 0),
                                                       source->GetState() == SoundState::Corrupt))
                        .empty();
        }));
        if (harm == Harm::None) {
            EXPECT_EQ(ReadText(TestPath("told")), FormatString("1 1 %lld 0", (long long)kFrames));
            EXPECT_TRUE(ToInt16(ReadAllFrames(Open(path))) == DecodeToInt16(TestPath("whole.wav")));
        } else {
            EXPECT_THAT(ReadText(TestPath("told")), MatchesRegex("[01] 0 [0-9]+ 1")); // refused, and Corrupt
        }
    }
}

TEST(OpenAudio, RefusesWhatIsNoSoundAndLeavesNothingBehind)
{
    CreateFolderRecursive(TestPath("temp"));
    for (const char* name :
         {"a.mp3", "a.wav", "a.flac", "a.voc", "a.aup", "a.aud", "a.ds2", "a.amr", "a.dart", "a.qcp", "a.dct"})
        EXPECT_FALSE(
            Open(WriteTestFile(name, "Dear reader, this is a letter and no song.\n"), TaskResult::Failed).IsUsable())
            << name;
    EXPECT_EQ(Open(TestPath("missing.mp3"), TaskResult::Failed)->GetState(), SoundState::CannotOpen);
    EXPECT_THAT(ListTree(TestPath("temp")), IsEmpty());
    EXPECT_THAT(ListTree(GetCachesFolder()), IsEmpty());
}

// As sox and ffmpeg do: read as bytes, such a file would burn as noise.
// What the burn makes of a file: opened, checked and read through, in a child held to a time and a memory limit.
// "whole" with the frames heard, "damaged", or "refused" with the state of the source.
std::string JudgeForBurn(const std::string& path)
{
    DeleteFile(TestPath("verdict"));
    const bool ended = PassesWithinLimits([&] {
        RecordingTask task;
        LSoundSource source;
        const TaskResult opened = OpenAudioForBurn(source, path, task, TestPath("temp/"));
        const bool checked = opened == TaskResult::Done && source->CheckWholeFile(task) != SoundCheck::Failed;
        const int64_t frames = checked ? std::ssize(ReadAllFrames(source)) / source->GetChannels() : 0;
        std::string verdict = FormatString("refused %d", int(source->GetState()));
        if (source->GetState() == SoundState::Corrupt)
            verdict = "damaged";
        else if (checked && source.IsUsable() && frames == source->GetLength())
            verdict = FormatString("whole %lld", (long long)frames);
        return !WriteTestFile("verdict", verdict).empty();
    });
    return ended ? ReadText(TestPath("verdict")) : "did not end";
}

// A file whose first bytes show a lossless format, but that ends before its sound, is a damaged file of that format;
// a file of another kind under its name is still read by what reads that kind.
TEST(OpenAudio, FindsALosslessFileCutInsideItsHeaderDamaged)
{
    RunTool({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "good.wav", "synth", "1", "pinknoise"});
    RunTool({"sox", "good.wav", "good.au"});
    RunTool({"sox", "good.wav", "good.aiff"});
    RunTool({"flac", "-s", "good.wav", "-o", "good.flac"}); // with the padding that it leaves for tags
    RunTool({"ffmpeg", "-v", "error", "-i", "good.wav", "-c:a", "flac", "-f", "ogg", "ogg.flac"});
    RunTool({"ffmpeg", "-v", "error", "-i", "good.wav", "mp3.wav"});
    const std::string letter = "Dear reader, this is a letter and no song.\n";
    const LByteBuffer flac = ReadBytes(TestPath("good.flac"));
    const size_t firstFrame = AsText(flac).find("\xFF\xF8", 42);
    const size_t samples = AsText(ReadBytes(TestPath("good.aiff"))).find("SSND");
    const struct {
        const char* source;
        size_t kept; // bytes; all of them where it is more than the file holds
        const char* name;
        std::string verdict;
    } kCases[] = {
        {"good.flac", SIZE_MAX, "whole.flac", "whole 44100"},
        {"good.flac", 4, "4.flac", "damaged"},
        {"good.flac", 42, "42.flac", "damaged"},
        {"good.flac", 600, "600.flac", "damaged"},
        {"good.flac", firstFrame, "frames.flac", "damaged"},
        {"good.flac", firstFrame + 100, "frame.flac", "damaged"},
        {"ogg.flac", SIZE_MAX, "ogg.flac", "whole 44100"},
        {"good.wav", SIZE_MAX, "whole.wav", "whole 44100"},
        {"good.wav", 12, "12.wav", "damaged"},
        {"good.wav", 30, "30.wav", "damaged"},
        {"good.wav", 44, "44.wav", "damaged"},
        {"mp3.wav", SIZE_MAX, "mp3.wav", "whole"},
        {"good.au", SIZE_MAX, "whole.au", "whole 44100"},
        {"good.au", 12, "12.au", "damaged"},
        {"good.au", 24, "24.au", "damaged"},
        {"good.aiff", SIZE_MAX, "whole.aiff", "whole 44100"},
        {"good.aiff", 12, "12.aiff", "damaged"},
        {"good.aiff", 30, "30.aiff", "damaged"},
        {"good.aiff", samples, "comm.aiff", "damaged"},
        {"good.aiff", samples + 16, "ssnd.aiff", "damaged"},
    };
    for (const auto& [source, kept, name, verdict] : kCases) {
        SCOPED_TRACE(name);
        const LByteBuffer bytes = ReadBytes(TestPath(source));
        const std::string path = WriteTestFile(name, ByteSpan(bytes).first(std::min(kept, bytes.size())));
        EXPECT_THAT(JudgeForBurn(path), StartsWith(verdict));
    }
    for (const char* name : {"letter.flac", "letter.wav", "letter.au", "letter.aiff"})
        EXPECT_THAT(JudgeForBurn(WriteTestFile(name, letter)), StartsWith("refused")) << name;
}

// A TTA file keeps a checksum of its header: one that fails it, or that ends inside it, is damaged, whatever else
// its frames hold; under its name, a file that does not begin as TTA does is no sound at all.
TEST(OpenAudio, FindsATtaFileWhoseHeaderIsChangedOrCutDamaged)
{
    RunTool({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "good.wav", "synth", "1", "pinknoise"});
    RunTool({"ffmpeg", "-v", "error", "-i", "good.wav", "good.tta"});
    const LByteBuffer good = ReadBytes(TestPath("good.tta"));
    LByteBuffer rate = good; // 48000 Hz, after the mark, the format, the channels and the bits
    rate[10] = 0x80;
    rate[11] = 0xBB;
    LByteBuffer channels = good;
    channels[6] ^= 0x01;
    const struct {
        const char* name;
        ByteSpan bytes;
        const char* verdict;
    } kCases[] = {
        {"whole.tta", good, "whole 44100"},
        {"rate.tta", rate, "damaged"},
        {"channels.tta", channels, "damaged"},
        {"12.tta", ByteSpan(good).first(12), "damaged"},
        {"header.tta", ByteSpan(good).first(22), "damaged"},
        {"letter.tta", AsBytes("Dear reader, this is a letter and no song.\n"), "refused"},
    };
    for (const auto& [name, bytes, verdict] : kCases)
        EXPECT_THAT(JudgeForBurn(WriteTestFile(name, bytes)), StartsWith(verdict)) << name;
}

// An APE frame holds at most as many blocks as its header states for each, and none more than the 1,179,648 of the
// insane level; its decoder gives a frame flagged as silence all the blocks that it states. A header that states
// more is damaged, and is told so without the memory that such a frame would decode to.
TEST(OpenAudio, FindsAnApeFileWhoseHeaderStatesFramesLargerThanAnyDamaged)
{
    RunTool({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "good.wav", "synth", "1", "pinknoise"});
    RunTool({"sh", "-c", "jmac c2 good.wav good.ape >/dev/null && jmac c5000 good.wav insane.ape >/dev/null"});
    const LByteBuffer good = ReadBytes(TestPath("good.ape"));
    // After the descriptor: the compression, the flags, the blocks of each frame, then those of the last. The seek
    // table that follows the header gives where the frame begins, with its CRC, which flags a word of flags after it.
    const auto u32 = [&](size_t at) { return ByteReader(ByteSpan(good).subspan(at)).U32Le(); };
    const size_t header = u32(8);
    const uint32_t perFrame = u32(header + 4);
    const size_t frame = u32(header + u32(12));
    const auto silent = [&](size_t field, uint32_t blocks) {
        LByteBuffer changed = good;
        const auto put = [&](size_t at, uint32_t value) {
            for (int byte = 0; byte < 4; ++byte)
                changed[at + size_t(byte)] = uint8_t(value >> (8 * byte));
        };
        put(header + field, blocks);
        put(frame, u32(frame) | 0x8000'0000);
        put(frame + 4, 3); // silence on both channels
        return changed;
    };
    const struct {
        const char* name;
        LByteBuffer bytes;
        const char* verdict;
    } kCases[] = {
        {"whole.ape", good, "whole 44100"},
        {"insane.ape", ReadBytes(TestPath("insane.ape")), "whole 44100"},
        {"last.ape", silent(8, 100'000'000), "damaged"},
        {"past.ape", silent(8, perFrame + 1), "damaged"},
        {"each.ape", silent(4, 100'000'000), "damaged"},
    };
    for (const auto& [name, bytes, verdict] : kCases)
        EXPECT_THAT(JudgeForBurn(WriteTestFile(name, bytes)), StartsWith(verdict)) << name;
}

// Where a FLAC file states its sound, what reaches the disc is exactly that: a total, a digest, a format and frames
// numbered from the first that disagree with what the frames hold mark the file damaged, however little they differ.
TEST(OpenAudio, FindsAFlacFileDamagedWhereWhatItStatesDisagreesWithItsFrames)
{
    RunTool({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "good.wav", "synth", "2", "pinknoise"});
    RunTool({"flac", "-s", "-b", "4096", "good.wav", "-o", "good.flac"});
    RunTool({"flac", "-s", "-f", "--analyze", "good.flac", "-o", "frames.txt"});
    const LByteBuffer good = ReadBytes(TestPath("good.flac"));
    std::vector<size_t> frames; // their offsets
    const std::string analysis = ReadText(TestPath("frames.txt"));
    for (const std::string_view line : SplitLines(analysis)) {
        if (const size_t at = line.find("offset="); line.starts_with("frame=") && at != std::string_view::npos)
            frames.push_back(size_t(ParseNumber(line.substr(at + 7))));
    }
    ASSERT_EQ(frames.size(), 22U); // the last holds 2184 samples
    constexpr size_t kTotal = 22;  // the low 32 bits of the total of samples
    constexpr size_t kFormat = 18; // rate, channels and bits, ending in the top bits of the total
    const auto withFormat = [&](int rate, int channels, int bits) {
        ByteWriter out(good);
        out.PatchU8(kFormat, rate >> 12);
        out.PatchU8(kFormat + 1, rate >> 4 & 0xFF);
        out.PatchU8(kFormat + 2, (rate & 0xF) << 4 | (channels - 1) << 1 | (bits - 1) >> 4);
        out.PatchU8(kFormat + 3, ((bits - 1) & 0xF) << 4 | (good[kFormat + 3] & 0xF));
        return out.Take();
    };
    const auto withTotal = [&](int64_t added) {
        ByteWriter out(good);
        out.PatchU32Be(kTotal, 88'200 + added);
        return out.Take();
    };
    const auto without = [&](size_t from, size_t to) {
        LByteBuffer out(good.begin(), good.begin() + ptrdiff_t(from));
        out.insert(out.end(), good.begin() + ptrdiff_t(to), good.end());
        return out;
    };
    LByteBuffer marker = good;
    marker[3] = 'X';
    LByteBuffer digest = good;
    digest[30] ^= 1;
    LByteBuffer noDigest = good;
    std::fill_n(noDigest.begin() + 26, 16, 0);
    const struct {
        const char* name;
        LByteBuffer bytes;
        std::string verdict;
    } kCases[] = {
        {"whole", good, "whole 88200"},
        {"stated format", withFormat(44100, 2, 16), "whole 88200"},
        {"total unknown", withTotal(-88'200), "whole 88200"},
        {"no digest", noDigest, "whole 88200"},
        {"total one more", withTotal(1), "damaged"},
        {"total a tenth of a second more", withTotal(4410), "damaged"},
        {"total one less", withTotal(-1), "damaged"},
        {"first frame lost", without(frames[0], frames[1]), "damaged"},
        {"second frame lost", without(frames[1], frames[2]), "damaged"},
        {"last frame lost", without(frames[21], good.size()), "damaged"},
        {"digest changed", digest, "damaged"},
        {"marker changed", marker, "damaged"},
        {"rate", withFormat(48000, 2, 16), "damaged"},
        {"channels", withFormat(44100, 1, 16), "damaged"},
        {"bits", withFormat(44100, 2, 24), "damaged"},
    };
    for (const auto& [name, bytes, verdict] : kCases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(JudgeForBurn(WriteTestFile("a.flac", bytes)), verdict);
    }
}

// Where a stream states no total, as FLAC written to a pipe and FLAC in Ogg as ffmpeg writes it do, its frames and
// pages still carry their checks: a frame or a page that fails them or that was cut is damage, the last one too, and
// the granule position of an Ogg stream's last page is the end that it states. One that ends cleanly after a frame or
// a page states nothing more, and gives what it holds; a tag after the frames is no damage.
TEST(OpenAudio, JudgesAStreamThatStatesNoTotalByItsFramesAndPages)
{
    constexpr int64_t kFrames = 264'600;
    RunTool(
        {"sox", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", "x.raw", "synth", "6", "pinknoise", "gain", "-6"});
    RunTool({"sh", "-c",
             "flac -s --force-raw-format --endian=little --sign=signed --channels=2 --bps=16 --sample-rate=44100 "
             "- <x.raw >piped.flac"});
    RunTool({"ffmpeg", "-v", "error", "-f", "s16le", "-ar", "44100", "-ac", "2", "-i", "x.raw", "-c:a", "flac",
             "ffmpeg.ogg"});
    RunTool({"sh", "-c",
             "flac -s --ogg --force-raw-format --endian=little --sign=signed --channels=2 --bps=16 "
             "--sample-rate=44100 x.raw -o flac.oga"});
    const LByteBuffer piped = ReadBytes(TestPath("piped.flac"));
    const LByteBuffer ogg = ReadBytes(TestPath("ffmpeg.ogg"));
    ASSERT_EQ(RunTool({"metaflac", "--show-total-samples", "piped.flac"}), "0\n");
    const size_t lastFrame = AsText(piped).rfind("\xFF\xF8");
    const size_t lastPage = AsText(ogg).rfind("OggS");
    const auto changed = [](LByteBuffer bytes, size_t at) {
        bytes[at] ^= 0x10;
        return bytes;
    };
    const auto cut = [](const LByteBuffer& bytes, size_t at) {
        return LByteBuffer(bytes.begin(), bytes.begin() + ptrdiff_t(at));
    };
    const auto appended = [](LByteBuffer bytes, std::string_view tail) {
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    const std::string id3v1 = "TAG" + std::string(125, ' ');
    // An APEv2 tag without its header: one item, then the footer, which states the bytes of both.
    ByteWriter ape;
    ape.U32Le(1);
    ape.U32Le(0);
    ape.Text(std::string_view("Title\0T", 7));
    ape.Text("APETAGEX");
    for (const uint32_t field : {2000U, 15U + 32U, 1U, 0U, 0U, 0U})
        ape.U32Le(field);
    const std::string apeTag(AsText(ape.Data()));
    const struct {
        const char* name;
        LByteBuffer bytes;
        std::string verdict; // "whole" alone for one that ends early at a clean end
    } kCases[] = {
        {"piped.flac", piped, FormatString("whole %lld", (long long)kFrames)},
        {"piped-id3v1.flac", appended(piped, id3v1), FormatString("whole %lld", (long long)kFrames)},
        {"piped-ape.flac", appended(piped, apeTag + id3v1), FormatString("whole %lld", (long long)kFrames)},
        {"piped-at-a-frame.flac", cut(piped, lastFrame), "whole"},
        {"piped-last-changed.flac", changed(piped, piped.size() - 100), "damaged"},
        {"piped-last-header-changed.flac", changed(piped, lastFrame + 3), "damaged"},
        {"piped-cut-1.flac", cut(piped, piped.size() - 1), "damaged"},
        {"piped-cut-in-last.flac", cut(piped, lastFrame + 10), "damaged"},
        {"piped-zeros.flac", appended(piped, std::string(4096, '\0')), "damaged"},
        {"ffmpeg.ogg", ogg, FormatString("whole %lld", (long long)kFrames)},
        {"ffmpeg-at-a-page.ogg", cut(ogg, lastPage), "whole"},
        {"ffmpeg-cut-1.ogg", cut(ogg, ogg.size() - 1), "damaged"},
        {"ffmpeg-cut-5000.ogg", cut(ogg, ogg.size() - 5000), "damaged"},
        {"ffmpeg-last-changed.ogg", changed(ogg, ogg.size() - 100), "damaged"},
        {"ffmpeg-middle-changed.ogg", changed(ogg, ogg.size() / 2), "damaged"},
        {"flac.oga", ReadBytes(TestPath("flac.oga")), FormatString("whole %lld", (long long)kFrames)},
    };
    for (const auto& [name, bytes, verdict] : kCases) {
        SCOPED_TRACE(name);
        const std::string path = WriteTestFile(name, bytes);
        const std::string judged = JudgeForBurn(path);
        EXPECT_THAT(judged, StartsWith(verdict));
        // What a clean end gives is what ffmpeg decodes of it.
        if (verdict == "whole") {
            EXPECT_EQ(judged, FormatString("whole %zu", DecodeToInt16(path).size() / 2));
        }
    }
}

// Every sound file whose header states the size of its samples, or of the chunks and blocks that hold them, is held to
// that exactly, whichever reader reads it: one cut short by a few bytes is damaged, as one cut by far more or inside
// its header is, and each whole one gives every sample. Files as sox and ffmpeg write them.
TEST(OpenAudio, HoldsEveryFileToTheSizesThatItsHeaderStates)
{
    constexpr int64_t kFrames = 264'600;
    RunTool(
        {"sox", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", "x.wav", "synth", "6", "pinknoise", "gain", "-6"});
    const LStringList kEncodings[] = {
        {"ffmpeg", "-v", "error", "-i", "x.wav", "ffmpeg.caf"},
        {"ffmpeg", "-v", "error", "-i", "x.wav", "-c:a", "alac", "alac.caf"},
        {"ffmpeg", "-v", "error", "-i", "x.wav", "ffmpeg.voc"},
        // A block for each packet: more than our reader takes, so that FFmpeg's reads it.
        {"ffmpeg", "-v", "error", "-i", "x.wav", "-ac", "1", "-c:a", "pcm_u8", "blocks.voc"},
        {"sox", "x.wav", "sox.caf"},
        {"sox", "x.wav", "sox.voc"},
        {"sox", "x.wav", "sox.8svx"},
        {"sox", "x.wav", "sox.avr"},
        {"sox", "x.wav", "sox.w64"},
        {"sox", "x.wav", "sox.sph"},
        {"sox", "x.wav", "sox.aiff"},
        {"sox", "x.wav", "sox.au"},
        {"sox", "x.wav", "sox.sox"},
        {"cp", "x.wav", "ffmpeg-reads.wave"}, // an extension that only FFmpeg's reader takes
        {"ffmpeg", "-v", "error", "-i", "x.wav", "-c:a", "pcm_s16le", "pcm.avi"},
        {"sh", "-c", "ffmpeg -v error -i x.wav -c:a pcm_s16le -f avi - >streamed.avi"},
    };
    for (const LStringList& encoding : kEncodings)
        RunTool(encoding);
    for (const char* whole :
         {"ffmpeg.caf", "alac.caf", "ffmpeg.voc", "blocks.voc", "sox.caf", "sox.voc", "sox.8svx", "sox.avr", "sox.w64",
          "sox.sph", "sox.aiff", "sox.au", "ffmpeg-reads.wave", "pcm.avi", "streamed.avi", "sox.sox"}) {
        const LByteBuffer bytes = ReadBytes(TestPath(whole));
        // Ten bytes take more than the block that ends a VOC file.
        for (const size_t cut : {size_t{0}, size_t{10}, size_t{100'000}, bytes.size() - 2000}) {
            const std::string name = FormatString("%zu-%s", cut, whole);
            SCOPED_TRACE(name);
            const std::string path = WriteTestFile(name, ByteSpan(bytes).first(bytes.size() - cut));
            // sox states 8 bytes fewer for the block of a VOC file than it writes, and reads the file so itself.
            const int64_t frames = std::string_view(whole) == "sox.voc" ? kFrames - 2 : kFrames;
            EXPECT_EQ(JudgeForBurn(path), cut == 0 ? FormatString("whole %lld", (long long)frames) : "damaged");
        }
    }
    // Those 8 bytes are sound, which may begin as the header of a block of sound would.
    LByteBuffer stray = ReadBytes(TestPath("sox.voc"));
    ASSERT_EQ(stray.size(), 26 + 4 + 12 + 4 * (kFrames - 2) + 8 + 1);
    stray[stray.size() - 9] = 2; // a continuation
    EXPECT_EQ(JudgeForBurn(WriteTestFile("stray.voc", stray)), FormatString("whole %lld", (long long)kFrames - 2));
}

TEST(OpenAudio, RefusesAWaveFormatWhoseSampleSizeAndBlocksDisagree)
{
    RunTool({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "good.wav", "synth", "0.5", "sine", "440"});
    const LByteBuffer good = ReadBytes(TestPath("good.wav"));
    const size_t format = AsText(good).find("fmt ") + 8;
    const struct {
        uint16_t blockAlign;
        uint16_t bitsPerSample;
    } kBad[] = {{0, 0}, {4, 0}, {4, 65}};
    for (const auto& [blockAlign, bits] : kBad) {
        ByteWriter bad(good);
        bad.Seek(format + 12);
        bad.U16Le(blockAlign);
        bad.U16Le(bits);
        EXPECT_FALSE(Open(WriteTestFile("bad.wav", bad.Data()), TaskResult::Failed).IsUsable())
            << blockAlign << " " << bits;
    }
    EXPECT_EQ(Open(TestPath("good.wav"))->GetLength(), 22'050);

    // The bits are enough to read the samples by, as for sox.
    for (const uint16_t blockAlign : {0, 3}) {
        ByteWriter unaligned(good);
        unaligned.Seek(format + 12);
        unaligned.U16Le(blockAlign);
        EXPECT_TRUE(ReadAllFrames(Open(WriteTestFile("unaligned.wav", unaligned.Data()))) ==
                    ReadAllFrames(Open(TestPath("good.wav"))));
    }
}

// As a recorder leaves a file when it knew the length only after it had written the header of the samples.
TEST(OpenAudio, EndsSamplesOfAnOpenSizeWhereTheChunksAfterThemBegin)
{
    RunTool({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "good.wav", "synth", "0.5", "sine", "440"});
    const LByteBuffer good = ReadBytes(TestPath("good.wav"));
    const size_t data = AsText(good).find("data");
    ByteWriter open(good);
    open.SeekToEnd();
    AppendTitleChunk(open);
    open.Seek(4);
    open.U32Le(static_cast<uint32_t>(open.Data().size() - 8));
    open.Seek(data + 4);
    open.U32Le(0xFFFFFFFF);

    const LSoundSource source = Open(WriteTestFile("open.wav", open.Data()));
    EXPECT_EQ(source->GetLength(), 22'050);
    EXPECT_TRUE(ReadAllFrames(source) == ReadAllFrames(Open(TestPath("good.wav"))));
}

// A file may hold millions of chunks that no reader uses: they are passed over, not kept, by the sound and the tags
// alike, and those that are used are found after them.
TEST(OpenAudio, ChunksThatNoReaderUsesAreNotKept)
{
    RunTool({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "good.wav", "synth", "0.5", "sine", "440"});
    ByteWriter many(ReadBytes(TestPath("good.wav")));
    many.SeekToEnd();
    for (int chunk = 0; chunk < 2'000'000; ++chunk) {
        many.Text("junk");
        many.U32Le(0);
    }
    AppendTitleChunk(many);
    many.Seek(4);
    many.U32Le(static_cast<uint32_t>(many.Data().size() - 8));
    const std::string path = WriteTestFile("many.wav", many.Data());
    // As a list, they would take 140 MB.
    EXPECT_TRUE(PassesWithRoom(uint64_t{32} << 20, [&] {
        LSoundMetadata tags;
        return Open(path)->GetLength() == 22'050 && ReadSoundFileTags(tags, path) && tags.Get("TITLE") == "Title";
    }));
}

TEST(OpenAudio, ReadsHeaderlessFilesAsTheSettingsSay)
{
    RunTool({"sox", "-D", MakeSoundFile("in.wav", 1, {"-ar", "8000", "-ac", "1"}), "a.vox"});
    RunTool({"sox", "-D", "-r", "8000", "a.vox", "-b", "16", "out.wav"});
    const LSoundSource vox = Open(TestPath("a.vox"));
    EXPECT_EQ(vox->GetSampleRate(), 8000);
    const Samples all = ReadAllFrames(vox);
    EXPECT_GT(SignalToNoise(DecodeToFloat(TestPath("out.wav")), all), 30);
    EXPECT_EQ(ReadFrames(vox, 4001, 100), Part(all, 1, 4001, 100));

    SaveRawAudioOptions({.sampleRate = 22050, .channels = 2, .codec = RawCodec::S16Be}, kRawAudioSection);
    const LSoundSource raw = Open(WriteTestFile("a.raw", "\x01\x02\xFF\xFE\x03"));
    EXPECT_EQ(raw->GetSampleRate(), 22050);
    EXPECT_THAT(ToInt16(ReadAllFrames(raw)), ElementsAre(0x0102, -2));
}

TEST(OpenAudio, DecodesThroughTheMediaReaderIntoATemporaryFileOfItsOwn)
{
    const Samples sound = Sine(440, 8000, 20000);
    SetMediaSoundOpener([&](LTaskContext&, const std::string&, int) { return MemorySource(sound, 8000, 1); });
    const ScopeExit forget([] { SetMediaSoundOpener(nullptr); });
    const std::string users = WriteTestFile("temp/Temp1.wav", "mine");
    const std::string path = WriteTestFile("a.film", "unknown");

    LSoundSource source = Open(path);
    EXPECT_FALSE(source->IsGrowing());
    EXPECT_EQ(ToInt16(ReadAllFrames(source)), ToInt16(sound));
    EXPECT_THAT(ListTree(TestPath("temp")), ElementsAre("Temp1.wav", "Temp2.wav"));
    source.Reset();

    RecordingTask task;
    task.cancelWhen = [&] { return !task.statuses.empty(); };
    EXPECT_EQ(OpenAudioForBurn(source, path, task, TestPath("temp")), TaskResult::Cancelled);
    {
        const FileSizeLimit fullDisk(10000);
        Open(path, TaskResult::Failed);
    }
    Open(WriteTestFile("a.trlx", "unknown"), TaskResult::Failed);
    EXPECT_THAT(ListTree(TestPath("temp")), ElementsAre("Temp1.wav"));
    EXPECT_EQ(ReadText(users), "mine");
}

TEST(OpenAudio, HandsDictationToItsDecoderProgramAndAsksForOneThatIsMissing)
{
    const struct {
        std::string file;
        std::string program;
        std::string script;
    } kDecoders[] = {
        {"$(x).voc", "devoc", R"([ $1 = -w ] && grep -q RP5120 "$2" && cp decoded.wav "${2%.voc}.wav")"},
        {"$(x).qcp", "qcpdec", R"(grep -q RP5120 "$1" && cp decoded.wav "$1.wav")"},
        {"$(x).amr", "amrdec3x64", R"(grep -q RP5120 "$1" && sox decoded.wav -t raw "$2")"},
    };
    const std::string decoded = MakeSoundFile("decoded.wav", 0.1, {"-ar", "8000", "-ac", "1"});
    for (const auto& [file, program, script] : kDecoders) {
        const std::string path = WriteTestFile(file, "RP5120_VOC_File and more than a header holds");
        RecordingTask task;
        LSoundSource source;
        EXPECT_EQ(OpenAudioForBurn(source, path, task), TaskResult::Failed);
        EXPECT_THAT(task.errors, Contains("Error downloading component " + program));

        ASSERT_TRUE(WriteWholeFile(PathCombine(*GetComponentsFolder(), program),
                                   FormatString("#!/bin/sh\ncd '%s'\n%s\n", TestPath(), script)));
        FixComponentPermissions();
        EXPECT_EQ(ToInt16(ReadAllFrames(Open(path))), DecodeToInt16(decoded)) << program;
        EXPECT_THAT(ListTree(GetCachesFolder()), IsEmpty());
    }
}

TEST(OpenAudio, UnwrapsDartDictation)
{
    const std::string path = WriteTestFile("a.dart", LByteBuffer(1024 + 3200, 0));
    const LSoundSource source = Open(path);
    EXPECT_EQ(source->GetSampleRate(), 8000);
    EXPECT_EQ(ReadAllFrames(source).size(), 100U * 240);
    EXPECT_TRUE(source.IsUsable());

    RecordingTask task;
    AudioDecodeRequest nowhere{path, TestPath("missing/a.wav")};
    EXPECT_EQ(ConvertDartFileToWav(task, nowhere), TaskResult::Failed);
}

TEST(OpenAudio, RendersAnAudacityProject)
{
    const Samples left = {0.25f, -0.5f, 0.75f};
    ByteWriter block;
    block.Text("dns.");
    for (const uint32_t field : {32U, 0xFFFFFFFFU, 6U, 44100U, 1U, 0U, 0U})
        block.U32Le(field);
    block.Bytes(BytesOf(std::span(left)));
    const std::string blockPath = WriteTestFile("song_data/e00/d01/e0001abc.au", block.Data());
    CreateWavFileWriter(TestPath("take.wav"), 1000, 2)->Write(Samples{0, 0, 0, 0.5f, 0, -0.5f}.data(), 3);
    const std::string path = WriteTestFile("song.aup", R"(<?xml version="1.0" standalone="no" ?>
<!DOCTYPE project PUBLIC "-//audacityproject-1.3.0//DTD//EN" "http://audacity.sourceforge.net/xml/audacityproject-1.3.0.dtd" >
<project xmlns="http://audacity.sourceforge.net/xml/" projname="song_data" rate="1000.0">
 <wavetrack rate="1000"><waveclip offset="0.0"><sequence>
  <waveblock start="0"><silentblockfile len="1"/></waveblock>
  <waveblock start="1"><simpleblockfile filename="e0001abc.au" len="3"/></waveblock>
 </sequence><envelope numpoints="2"><controlpoint t="0.001" val="1.0"/><controlpoint t="0.003" val="0.25"/></envelope>
 </waveclip></wavetrack>
 <wavetrack rate="1000" gain="0.5"><waveclip offset="0.003"><sequence><waveblock start="0">
  <pcmaliasblockfile aliasfile=")" + TestPath("take.wav") + R"(" aliasstart="1" aliaslen="2" aliaschannel="1"/>
 </waveblock></sequence></waveclip></wavetrack>
</project>)");

    EXPECT_THAT(ReadAllFrames(Open(path)),
                Pointwise(FloatNear(1e-4f), Samples{0, 0, 0.25, 0, -0.25, 0, 0.1875, 0.25, 0, -0.25}));
    DeleteFile(blockPath);
    Open(path, TaskResult::Failed);
    EXPECT_THAT(ListTree(GetCachesFolder()), IsEmpty());
}

// Blocks may come in any order, and where two overlap the one named first is heard.
TEST(OpenAudio, RendersTheBlocksOfAnAudacityProjectInTheOrderOfTheirPlaces)
{
    Samples take(20);
    for (size_t frame = 0; frame < take.size(); ++frame)
        take[frame] = float(frame + 1) / 32;
    CreateWavFileWriter(TestPath("take.wav"), 1000, 1)->Write(take.data(), int64_t(take.size()));
    const std::string alias =
        R"(<waveblock start="%d"><pcmaliasblockfile aliasfile="%s" aliasstart="%d" aliaslen="%d" aliaschannel="0"/>)"
        "</waveblock>";
    std::string blocks;
    for (const auto& [start, fileStart, frames] : {std::tuple{6, 0, 2}, {2, 10, 6}, {0, 18, 1}})
        blocks += FormatString(alias.c_str(), start, TestPath("take.wav").c_str(), fileStart, frames);
    const std::string path = WriteTestFile("song.aup", R"(<?xml version="1.0" standalone="no" ?>
<project projname="song_data" rate="1000.0"><wavetrack rate="1000"><waveclip offset="0.0"><sequence>)" +
                                                           blocks + "</sequence></waveclip></wavetrack></project>");

    const auto at = [&](int frame) { return take[frame]; };
    EXPECT_THAT(ReadAllFrames(Open(path)),
                Pointwise(FloatNear(1e-4f), Samples{at(18), 0, at(10), at(11), at(12), at(13), at(0), at(1)}));
}

// Its own bytes are XML, in which FFmpeg would find a codec and a length of its own; and one that holds another
// format's bytes is no project either.
TEST(OpenAudio, AnAudacityProjectIsReadAsSuchOrRefused)
{
    RunTool({"sox", "-n", "-r", "8000", TestPath("tone.wav"), "synth", "0.5", "sine", "440"});
    const std::string amrLike = "#!AMR\n" + std::string(4000, '<') + "tags/>";
    const std::pair<std::string, LByteBuffer> cases[] = {
        {"wave.aup", ReadBytes(TestPath("tone.wav"))},
        {"amr.aup", LByteBuffer(amrLike.begin(), amrLike.end())},
    };
    for (const auto& [name, bytes] : cases) {
        const LSoundSource source = Open(WriteTestFile(name, bytes), TaskResult::Failed);
        EXPECT_FALSE(source.IsUsable()) << name;
    }
    EXPECT_THAT(ListTree(TestPath("temp")), IsEmpty());
}

// What the reader does not use of a project is not kept, however much of it the file repeats: each of these would take
// well over the 800 MB of the check if it were.
TEST(OpenAudio, WhatAnAudacityProjectRepeatsWithoutUseIsNotKept)
{
    Samples take(10);
    for (size_t frame = 0; frame < take.size(); ++frame)
        take[frame] = float(frame + 1) / 16;
    CreateWavFileWriter(TestPath("take.wav"), 1000, 1)->Write(take.data(), int64_t(take.size()));
    const std::string block = FormatString(
        R"(<waveblock start="0"><pcmaliasblockfile aliasfile="%s" aliasstart="0" aliaslen="10" aliaschannel="0"/>)",
        TestPath("take.wav").c_str());
    const struct {
        const char* repeated;
        const char* where; // the repeated element goes in front of this
    } cases[] = {{"<z/>", "</project>"}, {"<tags/>", "<wavetrack"}, {"<z/>", "</waveblock>"}};
    for (const auto& [repeated, where] : cases) {
        std::string xml =
            R"(<project projname="song_data" rate="1000.0"><wavetrack rate="1000"><waveclip offset="0.0">)"
            "<sequence>" +
            block + "</waveblock></sequence></waveclip></wavetrack></project>";
        xml.insert(xml.find(where), ReplaceAll(std::string(5'000'000, '.'), ".", repeated));
        const std::string path = WriteTestFile("song.aup", xml);
        xml = {};
        EXPECT_TRUE(PassesWithinLimits([&] {
            const Samples all = ReadAllFrames(Open(path));
            return all.size() == take.size() && std::ranges::equal(all, take, [](float read, float written) {
                       return std::abs(read - written) < 1e-4f;
                   });
        })) << repeated
            << " before " << where;
    }
}

std::string WriteProject(const std::string& name, const std::string& blocks, int rate = 1000,
                         const std::string& offset = "0.0")
{
    return WriteTestFile(name, FormatString(R"(<?xml version="1.0" standalone="no" ?>
<project xmlns="http://audacity.sourceforge.net/xml/" projname="song_data" rate="%d.0">
 <wavetrack rate="%d"><waveclip offset="%s"><sequence>%s</sequence></waveclip></wavetrack>
</project>)",
                                            rate, rate, offset.c_str(), blocks.c_str()));
}

std::string AliasBlock(const std::string& path, int64_t start, int64_t frames, int channel = 0)
{
    return FormatString(R"(<waveblock start="0"><pcmaliasblockfile aliasfile="%s" aliasstart="%lld" )"
                        R"(aliaslen="%lld" aliaschannel="%d"/></waveblock>)",
                        path.c_str(), (long long)start, (long long)frames, channel);
}

// Silence that a few bytes of a file can state, which grows a block ahead of what was read, as the media reader's
// sound does. It counts what was read of it.
class StatedSilence final : public LDecodingSource {
public:
    StatedSilence(int64_t frames, int64_t& decoded) : LDecodingSource(8000, 1, 1), m_frames(frames), m_decoded(decoded)
    {}

    int64_t GetLength() const override { return std::min(m_decoded + kAhead, m_frames); }
    bool IsGrowing() const override { return GetLength() < m_frames; }

private:
    static constexpr int64_t kAhead = 4096;

    int64_t Decode(int64_t first, float* out, int64_t frames) override
    {
        std::fill_n(out, frames, 0.0f);
        m_decoded = std::max(m_decoded, first + frames);
        return frames;
    }

    int64_t m_frames;
    int64_t& m_decoded;
};

// A decoder that writes a temporary file writes no more than the caller's room, and the file is refused where its
// sound goes past it.
TEST(OpenAudio, DecodesIntoATemporaryFileNoMoreThanTheCallerCanTake)
{
    constexpr int64_t kTwoHours = int64_t{2} * 3600 * 8000;
    int64_t decoded = 0;
    int64_t stated = 0;
    SetMediaSoundOpener([&](LTaskContext&, const std::string&, int) {
        decoded = 0;
        return LSoundSource::Make<StatedSilence>(stated, decoded);
    });
    const ScopeExit forget([] { SetMediaSoundOpener(nullptr); });
    const std::string path = WriteTestFile("a.film", "unknown");
    const SoundRoom second{.longestMs = 1000, .holder = "a CD"};
    const struct {
        int64_t frames;
        SoundRoom room;
        TaskResult result;
    } cases[] = {
        {kTwoHours, second, TaskResult::Failed},
        {8000, second, TaskResult::Done},
        {4000, second, TaskResult::Done},
        {3 * 8000, {}, TaskResult::Done},
    };
    for (const auto& [frames, room, result] : cases) {
        stated = frames;
        RecordingTask task;
        LSoundSource source;
        ASSERT_EQ(OpenAudioForBurn(source, path, task, TestPath("temp/"), room), result) << frames;
        EXPECT_LE(decoded, std::min(frames, int64_t{8000} + 2 * kSoundBlockFrames)) << frames;
        if (result == TaskResult::Done) {
            EXPECT_EQ(source->GetLength(), frames);
            continue;
        }
        EXPECT_EQ(source->GetState(), SoundState::TooLong);
        EXPECT_EQ(source->GetStateText(), "its sound is longer than a CD holds (0:00:01)");
        EXPECT_THAT(ListTree(TestPath("temp")), IsEmpty());
    }

    // So is a recording that a project names, as it would be on its own.
    stated = kTwoHours;
    RecordingTask task;
    LSoundSource source;
    const std::string project = WriteProject("p.aup", AliasBlock(path, 0, 100), 8000);
    ASSERT_EQ(OpenAudioForBurn(source, project, task, TestPath("temp/"), second), TaskResult::Failed);
    EXPECT_EQ(source->GetStateText(), path + ", which it names: its sound is longer than a CD holds (0:00:01)");
    EXPECT_LE(decoded, 8000 + 2 * kSoundBlockFrames);
    EXPECT_THAT(ListTree(TestPath("temp")), IsEmpty());
}

// A recording that a project names is held to what the same file given on its own is: the checks of its format run
// over all of it, even where the project takes only its start, and it must hold what the project takes of it. A block
// file must hold the frames that the project counts in it.
TEST(OpenAudio, AnAudacityProjectIsHeldToTheChecksOfTheFilesThatItNames)
{
    RunTool({"sox", "-r", "8000", "-c", "1", "-b", "16", "-n", TestPath("take.wav"), "synth", "20000s", "pinknoise"});
    RunTool({"flac", "-s", "-b", "1024", "-o", TestPath("good.flac"), TestPath("take.wav")});
    LByteBuffer damaged = ReadBytes(TestPath("good.flac"));
    damaged[damaged.size() * 3 / 4] ^= 0x55; // in a frame far after those that the project takes
    WriteTestFile("late.flac", damaged);
    ByteWriter block;
    block.Text("dns.");
    for (const uint32_t field : {32U, 0xFFFFFFFFU, 6U, 8000U, 1U, 0U, 0U})
        block.U32Le(field);
    const Samples quarter(100, 0.25f);
    block.Bytes(BytesOf(std::span(quarter)));
    WriteTestFile("song_data/e00/d01/e0001abc.au", block.Data());
    const std::string inner = WriteProject("inner.aup", AliasBlock(TestPath("good.flac"), 0, 1000), 8000);

    const struct {
        std::string name;
        std::string blocks;
        TaskResult result;
        SoundState state;
    } cases[] = {
        {"whole", AliasBlock(TestPath("good.flac"), 19000, 1000), TaskResult::Done, SoundState::Usable},
        {"damaged after what it takes", AliasBlock(TestPath("late.flac"), 0, 1000), TaskResult::Failed,
         SoundState::Corrupt},
        {"past its end", AliasBlock(TestPath("good.flac"), 19000, 1001), TaskResult::Failed, SoundState::Corrupt},
        {"a channel it lacks", AliasBlock(TestPath("good.flac"), 0, 1000, 1), TaskResult::Failed, SoundState::Corrupt},
        {"a project", AliasBlock(inner, 0, 1000), TaskResult::Failed, SoundState::CannotOpen},
        {"a block as long as it says",
         R"(<waveblock start="0"><simpleblockfile filename="e0001abc.au" len="100"/></waveblock>)", TaskResult::Done,
         SoundState::Usable},
        {"a block shorter than it says",
         R"(<waveblock start="0"><simpleblockfile filename="e0001abc.au" len="101"/></waveblock>)", TaskResult::Failed,
         SoundState::Corrupt},
    };
    for (const auto& [name, blocks, result, state] : cases) {
        const LSoundSource source = Open(WriteProject("song.aup", blocks, 8000), result);
        EXPECT_EQ(source->GetState(), state) << name;
    }
    const Samples whole = Part(DecodeToFloat(TestPath("good.flac")), 1, 19000, 1000);
    EXPECT_THAT(ReadAllFrames(Open(WriteProject("song.aup", cases[0].blocks, 8000))),
                Pointwise(FloatNear(1e-4f), whole));
    EXPECT_THAT(ListTree(TestPath("temp")), IsEmpty());
}

// Its length is known from what it states, and one longer than the caller can take is refused before anything is
// written; nor is more rendered than the free space allows.
TEST(OpenAudio, AnAudacityProjectIsRefusedBeforeItsSoundIsWrittenWhereItCannotBeTaken)
{
    CreateWavFileWriter(TestPath("take.wav"), 44100, 1)->Write(Samples(100, 0.5f).data(), 100);
    const std::string block = AliasBlock(TestPath("take.wav"), 0, 100);
    const std::string tooLong = WriteProject("long.aup", block, 44100, "100000");
    const std::string fitting = WriteProject("short.aup", block, 44100, "1");
    // Far more than any disk holds: 2^40 frames of floats.
    const std::string tooLarge = WriteProject("large.aup", block, 10'000'000, "109000");
    const SoundRoom room{.longestMs = 100 * 60 * 1000, .holder = "a CD"};
    const struct {
        std::string path;
        SoundRoom room;
        TaskResult result;
    } cases[] = {
        {tooLong, room, TaskResult::Failed},
        {fitting, room, TaskResult::Done},
        {tooLarge, {}, TaskResult::Failed},
    };
    for (const auto& [path, room, result] : cases) {
        EXPECT_TRUE(PassesWithinLimits([&] {
            RecordingTask task;
            LSoundSource source;
            const bool opened = OpenAudioForBurn(source, path, task, TestPath("temp/"), room) == result;
            const bool said = result == TaskResult::Done || !source->GetStateText().empty();
            // The store of rendered sound lies in the caches.
            return opened && said && (result == TaskResult::Done || ListTree(GetCachesFolder()).empty());
        })) << path;
    }
    RecordingTask task;
    LSoundSource source;
    ASSERT_EQ(OpenAudioForBurn(source, tooLong, task, TestPath("temp/"), room), TaskResult::Failed);
    EXPECT_THAT(source->GetStateText(), HasSubstr("27:46:40 long, longer than a CD holds (1:40:00)"));
    ASSERT_EQ(OpenAudioForBurn(source, tooLarge, task, TestPath("temp/")), TaskResult::Failed);
    EXPECT_THAT(source->GetStateText(), HasSubstr("not enough free space"));
}

// A cancel while its sound is rendered is a cancel, not a file that cannot be read.
TEST(OpenAudio, AnAudacityProjectWhoseRenderingIsCancelledIsCancelled)
{
    CreateWavFileWriter(TestPath("take.wav"), 44100, 1)->Write(Samples(100, 0.5f).data(), 100);
    const std::string path = WriteProject("song.aup", AliasBlock(TestPath("take.wav"), 0, 100), 44100, "600");
    RecordingTask task;
    task.CancelAtProgress(0.1);
    LSoundSource source;
    EXPECT_EQ(OpenAudioForBurn(source, path, task, TestPath("temp/")), TaskResult::Cancelled);
    EXPECT_FALSE(source.IsUsable());
    EXPECT_THAT(ListTree(GetCachesFolder()), IsEmpty());
}

// A pipe that nobody writes to would hold an open for ever, and a device would be read without end.
TEST(OpenAudio, AnAudacityProjectThatNamesWhatIsNotARegularFileIsRefusedAtOnceAndSaysWhich)
{
    ASSERT_TRUE(CreateFolderRecursive(TestPath("song_data/e00/d01")));
    RunTool({"mkfifo", TestPath("pipe.wav"), TestPath("song_data/e00/d01/e0001abc.au")});
    const std::string alias = R"(<pcmaliasblockfile aliasfile="%s" aliasstart="0" aliaslen="1000" aliaschannel="0"/>)";
    const struct {
        std::string block;
        std::string named;
    } cases[] = {
        {FormatString(alias.c_str(), TestPath("pipe.wav").c_str()), TestPath("pipe.wav")},
        {FormatString(alias.c_str(), "/dev/zero"), "/dev/zero"},
        {FormatString(alias.c_str(), TestPath("song_data").c_str()), TestPath("song_data")},
        {R"(<simpleblockfile filename="e0001abc.au" len="1000"/>)", TestPath("song_data/e00/d01/e0001abc.au")},
    };
    for (const auto& [block, named] : cases) {
        const std::string path = WriteTestFile("song.aup", R"(<?xml version="1.0" standalone="no" ?>
<project xmlns="http://audacity.sourceforge.net/xml/" projname="song_data" rate="1000.0">
 <wavetrack rate="1000"><waveclip offset="0.0"><sequence><waveblock start="0">)" +
                                                               block + R"(</waveblock>
 </sequence></waveclip></wavetrack>
</project>)");
        EXPECT_TRUE(PassesWithinLimits([&] {
            RecordingTask task;
            LSoundSource source;
            return OpenAudioForBurn(source, path, task, TestPath("temp/")) == TaskResult::Failed &&
                   source->GetStateText().find(named) != std::string::npos;
        })) << block;
    }
}

} // namespace
} // namespace tolvane
