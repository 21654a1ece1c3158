#include "app/compilation/audio_preparation.h"
#include "app/compilation/external_editors.h"
#include "app/compilation/name_checks.h"
#include "audio/readers/raw_reader.h"
#include "base/folders.h"
#include "base/path.h"
#include "base/scope_exit.h"
#include "tests/app/compilation/workbench.h"
#include "tests/support/fake_program.h"
#include "tests/support/limited_run.h"
#include "tests/support/recording_task.h"
#include "tests/support/tools.h"

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane::test {
namespace {

using enum CompilationType;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

using Adding = Workbench;
using Switching = Workbench;
using Editing = Workbench;

TEST(NaturalOrder, NumbersCountByValueAndCaseNotAtAll)
{
    const std::pair<const char*, const char*> ascending[] = {
        {"track9", "Track10"}, {"", "a"}, {"a1", "a01"}, {"é", "a"}, {"99999999999999999998", "99999999999999999999"}};
    for (const auto& [first, second] : ascending) {
        EXPECT_LT(NaturalCompare(first, second), 0) << first;
        EXPECT_GT(NaturalCompare(second, first), 0) << first;
    }
    EXPECT_EQ(NaturalCompare("A01b", "a1B"), 0);
}

TEST_F(Adding, DataFolderKeepsHiddenFilesAndSkipsWhatWouldNeverEnd)
{
    for (const char* name : {"top/in/.hidden", "top/in/.DS_Store", "top/in/__MACOSX/x", "top/elsewhere/e"})
        WriteTestFile(name, "1");
    std::filesystem::create_symlink("..", TestPath("top/in/above"));
    std::filesystem::create_symlink(".", TestPath("top/in/itself"));
    std::filesystem::create_symlink("../elsewhere", TestPath("top/in/linked"));
    ASSERT_EQ(mkfifo(TestPath("top/in/pipe").c_str(), 0600), 0);

    switcher.SwitchTo(DataCdIso);
    messages.Expect("pipe: not a file or a folder");
    adder.AddPath(TestPath("top/in/"));
    EXPECT_THAT(messages.lastText, testing::AllOf(HasSubstr("above: a link"), HasSubstr("itself: a link")));
    EXPECT_THAT(Entries(),
                ElementsAre("in/", "in/.hidden", "in/__MACOSX/", "in/__MACOSX/x", "in/linked/", "in/linked/e"));
    EXPECT_EQ(compilation.TotalBytes(), 3 * 2048);
}

// A user who cancels the adding of a folder is asked whether to keep what it added so far, and is obeyed: No keeps
// it, which backs out of nothing.
TEST_F(Adding, ACancelledFolderKeepsOrDiscardsWhatItAddedAsTheUserSays)
{
    for (int i = 0; i < 20; ++i) {
        WriteTestFile(FormatString("discarded/f%02d.txt", i), "x");
        WriteTestFile(FormatString("kept/f%02d.txt", i), "x");
    }
    switcher.SwitchTo(DataCdIso);
    for (const auto& [folder, button, end] :
         {std::tuple("discarded", "Discard", AddEnd::Discarded), {"kept", "No", AddEnd::Cancelled}}) {
        messages.cancelAfterChecks = 5;
        messages.Expect("Discard Files", button);
        EXPECT_EQ(adder.AddPath(TestPath(folder)), end) << folder;
        EXPECT_FALSE(messages.HasRefusal()) << folder;
    }
    const LStringList entries = Entries();
    EXPECT_GT(entries.size(), 1U);
    EXPECT_LT(entries.size(), 21U);
    EXPECT_THAT(entries, testing::Each(testing::StartsWith("kept/")));
}

TEST_F(Adding, SkippedPathSaysWhyItCannotBeAdded)
{
    switcher.SwitchTo(DataCdIso);
    messages.Expect("gone: not found");
    adder.AddPath(TestPath("gone"));
    messages.Expect(": File name too long");
    adder.AddPath(TestPath(std::string(300, 'x')));
    EXPECT_TRUE(compilation.IsEmpty());

    // A file in a folder whose path is longer than the system gives, named from there.
    const std::string start = GetAbsolutePath(".");
    ASSERT_EQ(chdir(TestPath().c_str()), 0);
    for (int depth = 0; depth < 22; ++depth) {
        const std::string folder(200, 'd');
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(chdir(folder.c_str()), 0);
    }
    ASSERT_EQ(close(open("f.txt", O_CREAT | O_WRONLY | O_CLOEXEC, 0600)), 0);
    messages.Expect("\nf.txt: File name too long");
    adder.AddPath("f.txt");
    ASSERT_EQ(chdir(start.c_str()), 0);
    EXPECT_TRUE(compilation.IsEmpty());
}

// Relative paths are of the current folder, and named from there; ".." after a link is the folder above its target.
TEST_F(Adding, RelativePathsAreOfTheCurrentFolder)
{
    WriteTestFile("here/a.txt", "a");
    WriteTestFile("here/sub/b.txt", "b");
    WriteTestFile("elsewhere/e.txt", "e");
    WriteTestFile("elsewhere/in/i.txt", "i");
    std::filesystem::create_symlink("../elsewhere/in", TestPath("here/link"));
    const std::string start = GetAbsolutePath(".");
    ASSERT_EQ(chdir(TestPath("here").c_str()), 0);
    const ScopeExit back([&] { EXPECT_EQ(chdir(start.c_str()), 0); });

    switcher.SwitchTo(DataCdIso);
    const QuietScope quiet(messages);
    adder.AddFiles({"a.txt", "./sub//b.txt", "sub/../a.txt", "link/i.txt", "link/../e.txt", "gone", "sub/gone/.."});
    EXPECT_THAT(Entries(), ElementsAre("a.txt", "a2.txt", "b.txt", "e.txt", "i.txt", "sub/", "sub/b.txt"));
    EXPECT_EQ(messages.log, "Skipped " + TestPath("here/gone") + ": not found\n");
    std::vector<std::string> sources;
    for (const auto& node : compilation.Root().Children())
        sources.push_back(node->SourcePath());
    EXPECT_THAT(sources, ElementsAre(TestPath("here/a.txt"), TestPath("here/a.txt"), TestPath("here/sub/b.txt"),
                                     TestPath("elsewhere/e.txt"), TestPath("here/link/i.txt"), TestPath("here/sub")));
}

// A list or a folder may leave out millions: the first ten are named, in a script's log or in the window's box, and
// the others counted.
TEST_F(Adding, WhatIsLeftOutIsNamedUpToTenAndCountedBeyond)
{
    switcher.SwitchTo(DataCdIso);
    LStringList gone;
    for (int each = 0; each < 30; ++each)
        gone.push_back(TestPath(FormatString("gone-%d", each)));
    {
        const QuietScope quiet(messages);
        adder.AddFiles(gone);
    }
    EXPECT_THAT(messages.log, HasSubstr("Skipped " + TestPath("gone-9") + ": not found\n"));
    EXPECT_THAT(messages.log, Not(HasSubstr(TestPath("gone-10"))));
    EXPECT_THAT(messages.log, HasSubstr("Skipped 20 more files or folders\n"));
    EXPECT_EQ(std::ranges::count(messages.log, '\n'), 11);

    messages.Expect("and 20 more");
    adder.AddFiles(gone);
    EXPECT_THAT(messages.lastText, Not(HasSubstr(TestPath("gone-10"))));
    EXPECT_TRUE(compilation.IsEmpty());
}

// A list is taken as it comes, a few paths at a time: what it leaves out is not kept either.
TEST_F(Adding, AListOfMillionsIsAddedInTheMemoryOfAFewOfItsPaths)
{
    if (!kCanLimitAddressSpace)
        GTEST_SKIP() << "a sanitizer's shadow memory leaves no room under such a limit";
    const std::string kept = WriteTestFile("kept", "x");
    switcher.SwitchTo(DataCdIso);
    const QuietScope quiet(messages);
    EXPECT_TRUE(PassesWithRoom(uint64_t{24} << 20, [&] {
        int given = 0;
        const PathSource paths = [&]() -> std::optional<std::string> {
            if (given == 500'000)
                return std::nullopt;
            return ++given == 250'000 ? kept : TestPath(FormatString("gone/%s/%d", std::string(100, 'x'), given));
        };
        return adder.AddList(paths, "list") == AddEnd::Done && Entries() == LStringList{"kept"} &&
               messages.log.ends_with("Skipped 499989 more files or folders\n");
    }));
}

// What an add cannot hold is taken out again, whatever it had added, and the adding fails for that.
TEST_F(Adding, AFolderThatCannotBeHeldInMemoryIsTakenOutAndToldAsSuch)
{
    if (!kCanLimitAddressSpace)
        GTEST_SKIP() << "a sanitizer's shadow memory leaves no room under such a limit";
    const std::string kept = WriteTestFile("kept", "x");
    ASSERT_TRUE(CreateFolderRecursive(TestPath("large")));
    const std::string name(200, 'n');
    for (int each = 0; each < 40'000; ++each)
        ASSERT_TRUE(std::ofstream(TestPath(FormatString("large/%s%d", name, each))).good());
    switcher.SwitchTo(DataCdIso);
    adder.AddPath(kept);
    // Its nodes alone take 35 MB.
    EXPECT_TRUE(PassesWithRoom(uint64_t{16} << 20, [&] {
        messages.Expect("There is not enough memory to add " + TestPath("large"));
        return adder.AddPath(TestPath("large")) == AddEnd::OutOfMemory && Entries() == LStringList{"kept"};
    }));
}

TEST_F(Adding, FileOfFourGibibytesNeedsUdf)
{
    const std::string fits = MakeSparseFile("fits", kLargestIsoFileBytes);
    const std::string huge = MakeSparseFile("huge", kLargestIsoFileBytes + 1);
    switcher.SwitchTo(DataDvdIso);
    messages.Expect("File Too Large", "Ignore File");
    adder.AddFiles({huge, fits});
    EXPECT_THAT(Entries(), ElementsAre("fits"));

    messages.Expect("File Too Large", "Convert to UDF Disc");
    adder.AddFiles({huge});
    EXPECT_EQ(compilation.Type(), DataDvdUdf);
    EXPECT_THAT(Entries(), ElementsAre("fits", "huge"));

    messages.Expect("These have been removed");
    switcher.SwitchTo(DataDvdHybrid);
    EXPECT_THAT(Entries(), ElementsAre("fits"));
}

TEST_F(Adding, OnlyALoneImageInAFreshCompilationIsOfferedForWriting)
{
    std::string written;
    adder.SetHooks({.writeImage = [&](const std::string& path) { written = path; }});
    const std::string image = WriteTestFile("disc.ISO", "x");
    switcher.SwitchTo(DataCdIso);
    messages.Expect("ISO Image File", "Write ISO to Disc");
    adder.AddDropped({image});
    EXPECT_EQ(written, image);
    EXPECT_TRUE(compilation.IsEmpty());

    adder.AddFiles({image, WriteTestFile("other", "x")});
    adder.AddFiles({image});
    EXPECT_EQ(compilation.EntryCount(), 3);
}

TEST_F(Adding, StrangersInAVideoFolderAreAskedAboutOrLogged)
{
    for (const char* name : {"video_ts/a.txt", "video_ts/b.txt", "video_ts/c.VOB"})
        WriteTestFile(name, "1");
    switcher.SwitchTo(DataDvdIso);
    messages.Expect("Video DVD File", "Ignore");
    messages.Expect("Video DVD File", "Add Anyway");
    adder.AddPath(TestPath("video_ts"));
    EXPECT_THAT(Entries(), ElementsAre("video_ts/", "video_ts/b.txt", "video_ts/c.VOB"));

    compilation.Clear();
    messages.SetHidden(true);
    adder.AddPath(TestPath("video_ts"));
    EXPECT_THAT(Entries(), ElementsAre("video_ts/", "video_ts/c.VOB"));
    EXPECT_THAT(messages.log, HasSubstr("b.txt"));
}

// A file that a video disc cannot take is named with the disc that the user chose.
TEST_F(Adding, WhatAVideoDiscRefusesIsToldWithTheNameOfThatDisc)
{
    messages.SetHidden(true);
    const std::string tone = MakeTone("tone.wav", 0.1);
    const std::string text = WriteTestFile("notes.txt", "x");
    for (const auto& [type, name] : {std::pair{VideoDvd, "Video DVD"}, {VideoBluRay, "Video Blu-ray"}}) {
        switcher.SwitchTo(type);
        messages.log.clear();
        adder.AddFiles({tone, text});
        EXPECT_TRUE(compilation.IsEmpty());
        EXPECT_EQ(messages.log, FormatString("Audio files cannot be added to a %s, file \"%s\" skipped.\n"
                                             "Only video files can be added to a %s, file \"%s\" skipped.\n",
                                             name, tone, name, text));
    }
}

TEST_F(Adding, TracksComeInByteOrderFromAFolderAndInNaturalOrderFromADrop)
{
    const std::string tone = MakeTone("album/b10.wav", 0.1);
    for (const char* name : {"album/b9.wav", "album/C.wav", "album/.hidden.wav"})
        CopyFileReplacing(tone, TestPath(name));
    WriteTestFile("album/cover.jpg", "x");
    adder.AddPath(TestPath("album"));
    EXPECT_THAT(Entries(), ElementsAre("C", "b10", "b9"));

    messages.Expect("cover.jpg: Unsupported file for this disk type");
    adder.AddDropped({TestPath("album")});
    EXPECT_THAT(Entries(), ElementsAre("b9", "b10", "C", "C", "b10", "b9"));
}

// A rip's sheet and log are no sound files, and need no codec.
TEST_F(Adding, TheTextFilesOfAFolderAreSkippedAsNoSound)
{
    MakeTone("album/a.wav", 0.1);
    WriteTestFile("album/album.cue", "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    WriteTestFile("album/album.log", "ripped\n");
    messages.Expect("album.cue: Unsupported file for this disk type");
    adder.AddDropped({TestPath("album")});
    EXPECT_THAT(Entries(), ElementsAre("a"));
    EXPECT_THAT(messages.lastText, HasSubstr("album.log: Unsupported file for this disk type"));

    // Added as a folder, where a hidden run tells what it leaves out.
    compilation.Clear();
    messages.SetHidden(true);
    adder.AddPath(TestPath("album"));
    EXPECT_THAT(Entries(), ElementsAre("a"));
    for (const char* name : {"album.cue", "album.log"})
        EXPECT_THAT(messages.log, HasSubstr(FormatString("%s: Unsupported file for this disk type", name)));
    EXPECT_THAT(messages.log + messages.lastText, Not(HasSubstr("codec")));
}

TEST_F(Adding, UnreadableSoundIsSkippedOrEndsTheOperation)
{
    const std::string bad = WriteTestFile("bad.flac", "not sound");
    const std::string good = MakeTone("good.wav", 0.1);
    messages.Expect("cannot be opened as an audio file", "Cancel");
    adder.AddFiles({bad, good});
    EXPECT_TRUE(compilation.IsEmpty());

    messages.ticksCheckBoxes = true;
    messages.Expect("cannot be opened as an audio file", "Continue");
    adder.AddFiles({bad, bad, good});
    EXPECT_THAT(Entries(), ElementsAre("good"));
}

// A playlist, a manifest, a list or an index names other files, which a source never reads: it is told as what it is,
// not as a file that needs a codec, under the title of the refusal of each kind of disc.
TEST_F(Adding, AFileThatNamesOtherFilesIsToldAsWhatItIs)
{
    MakeTone("part.wav", 1);
    const struct {
        std::string name;
        std::string content;
        std::string kind;
    } kFiles[] = {
        {"live.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:1.0,\npart.wav\n#EXT-X-ENDLIST\n", "an HLS playlist"},
        {"stream.mpd",
         "<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
         "profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\"><Period><AdaptationSet><Representation id=\"1\" "
         "bandwidth=\"1000\"><BaseURL>part.wav</BaseURL></Representation></AdaptationSet></Period></MPD>\n",
         "a DASH manifest"},
        {"joined.ffconcat", "ffconcat version 1.0\nfile part.wav\n", "an FFmpeg concat list"},
        {"subtitles.idx", "# VobSub index file, v7 (do not modify this line!)\nsize: 720x480\nid: en, index: 0\n",
         "a VobSub subtitle index"},
    };
    const std::pair<CompilationType, std::string> kDiscs[] = {
        {AudioCd, "Tolvane Disc Burning"}, {Mp3Cd, "Conversion error"}, {VideoDvd, "Adding Video File"}};
    for (const auto& [type, title] : kDiscs) {
        switcher.SwitchTo(type);
        for (const auto& [name, content, kind] : kFiles) {
            const std::string path = WriteTestFile(name, content);
            messages.Expect(FormatString("%s\nThe file %s is %s, which names other files", title, path, kind),
                            type == Mp3Cd ? "OK" : "Continue");
            adder.AddFiles({path});
            EXPECT_THAT(messages.lastText, Not(HasSubstr("codec"))) << name;
        }
        EXPECT_TRUE(compilation.IsEmpty()) << title;
    }
}

// A damaged file is told as damaged, not as one that needs a codec, also after the user has asked to hear no more of
// unreadable files, on an audio CD and on an MP3 disc, where a FLAC file is found damaged as it is converted.
TEST_F(Adding, ADamagedFileIsToldAsDamaged)
{
    const std::string good = MakeTone("good.wav", 2);
    RunTool({"wavpack", "-q", "-y", good, "-o", TestPath("changed.wv")});
    RunTool({"flac", "-s", "--no-padding", good, "-o", TestPath("changed.flac")});
    for (const auto& [name, judge] : {std::pair{"changed.wv", "wvunpack -qv"}, std::pair{"changed.flac", "flac -st"}}) {
        LByteBuffer bytes = ReadBytes(TestPath(name));
        bytes[bytes.size() / 2] ^= 0x10;
        WriteTestFile(name, bytes);
        ASSERT_NE(TryTool({"sh", "-c", FormatString("%s \"$0\"", judge), TestPath(name)}).exitCode, 0) << name;
    }
    const std::string bad = WriteTestFile("bad.flac", "not sound");
    messages.ticksCheckBoxes = true;
    messages.Expect("cannot be opened as an audio file", "Continue");
    messages.Expect(TestPath("changed.wv") + " is damaged", "Continue");
    adder.AddFiles({bad, TestPath("changed.wv"), good});
    EXPECT_THAT(Entries(), ElementsAre("good"));

    switcher.SwitchTo(Mp3Cd);
    compilation.Clear();
    messages.Expect(TestPath("changed.flac") + " is damaged", "Cancel");
    adder.AddFiles({TestPath("changed.flac"), good});
    EXPECT_TRUE(compilation.IsEmpty());
    EXPECT_EQ(adder.RefusedFileCount(), 2);
}

// An Audacity project is told by the file that it names and what is wrong with it, on an audio CD and on an MP3 disc
// alike, whether its MP3 is made as it is added or ahead of it.
TEST_F(Adding, AnAudacityProjectIsToldByWhatIsWrongWithWhatItNames)
{
    RunTool({"flac", "-s", "--no-padding", MakeTone("take.wav", 2), "-o", TestPath("take.flac")});
    LByteBuffer bytes = ReadBytes(TestPath("take.flac"));
    bytes[bytes.size() * 3 / 4] ^= 0x10;
    WriteTestFile("take.flac", bytes);
    const std::string project = WriteTestFile("song.aup", FormatString(R"(<?xml version="1.0" standalone="no" ?>
<project projname="song_data" rate="44100.0"><wavetrack rate="44100"><waveclip offset="0.0"><sequence>
 <waveblock start="0"><pcmaliasblockfile aliasfile="%s" aliasstart="0" aliaslen="1000" aliaschannel="0"/></waveblock>
</sequence></waveclip></wavetrack></project>)",
                                                                       TestPath("take.flac").c_str()));
    const std::string damaged = "The file " + project + " is damaged, so it is left out: " + TestPath("take.flac") +
                                ", which it names, is damaged";
    for (const CompilationType type : {AudioCd, Mp3Cd}) {
        SCOPED_TRACE(int(type));
        switcher.SwitchTo(type);
        compilation.Clear();
        messages.Expect(damaged, "Continue");
        adder.AddFiles({project});
        if (type == Mp3Cd) {
            RecordingTask task;
            const ConversionsAhead ahead(adder, {project}, Mp3Cd);
            messages.Expect(damaged, "Continue");
            EXPECT_EQ(adder.AddAudioTrack(task, project), AddResult::Skipped);
        }
        EXPECT_TRUE(compilation.IsEmpty());
    }
}

// On an MP3 disc, an Audacity project is held before its sound is rendered to what the disc holds as MP3 at the least
// rate that the settings give, whether its MP3 is made as it is added or ahead of it, and any file is held to it before
// it is encoded: under a limit of 5 MB on the files that are written, which 30 seconds of rendered sound pass.
TEST_F(Adding, AnAudacityProjectLongerThanAnMp3DiscHoldsIsRefusedBeforeItsSoundIsRendered)
{
    const std::string take = MakeTone("take.wav", 1);
    // Its clip begins that many hours in.
    const auto project = [&](const std::string& name, int hours) {
        return WriteTestFile(name, FormatString(R"(<?xml version="1.0" standalone="no" ?>
<project projname="%s_data" rate="44100.0"><wavetrack rate="44100"><waveclip offset="0"><sequence>
 <waveblock start="%lld"><pcmaliasblockfile aliasfile="%s" aliasstart="0" aliaslen="44100" aliaschannel="0"/>
</waveblock></sequence></waveclip></wavetrack></project>)",
                                                GetFileTitle(name).c_str(), hours * 3600LL * 44100, take.c_str()));
    };
    Mp3EncoderSettings variable;
    variable.constantBitRate = false;
    const struct {
        Mp3EncoderSettings settings;
        std::string project;
        std::string said;
    } cases[] = {
        {{}, project("ten.aup", 10), "10:00:01 long, longer than a CD of MP3 files at 224 kbit/s holds (8:18:04)"},
        {variable, project("sixty.aup", 60),
         "60:00:01 long, longer than a CD of MP3 files at 32 kbit/s holds (58:06:30)"},
    };
    switcher.SwitchTo(Mp3Cd);
    const FileSizeLimit limit(5'000'000);
    for (const auto& [settings, path, said] : cases) {
        settings.Save();
        messages.Expect(said, "Continue");
        adder.AddFiles({path});
        RecordingTask task;
        const ConversionsAhead ahead(adder, {path}, Mp3Cd);
        messages.Expect(said, "Continue");
        EXPECT_EQ(adder.AddAudioTrack(task, path), AddResult::Skipped);
        EXPECT_TRUE(compilation.IsEmpty());
        for (const std::string& entry : ListTree(GetCachesFolder()))
            EXPECT_TRUE(entry.ends_with("/")) << entry; // no file, not even a part of one
    }

    // Any file is held to the length that it states before any of it is encoded: here raw samples, 100 a second.
    Mp3EncoderSettings().Save();
    SaveRawAudioOptions({.sampleRate = 100, .codec = RawCodec::U8}, kRawAudioSection);
    const std::string raw = WriteTestFile("slow.raw", std::string(11 * 3600 * 100, '\x80'));
    const std::string said = "11:00:00 long, longer than a CD of MP3 files at 224 kbit/s holds (8:18:04)";
    RecordingTask task;
    messages.Expect(said, "Continue");
    EXPECT_EQ(adder.AddAudioTrack(task, raw), AddResult::Skipped);
    const ConversionsAhead ahead(adder, {raw}, Mp3Cd);
    messages.Expect(said, "Continue");
    EXPECT_EQ(adder.AddAudioTrack(task, raw), AddResult::Skipped);
    EXPECT_THAT(ListTree(compilation.ConversionFolder()), testing::IsEmpty());
}

// A video whose index lost its last bytes, those of its pictures, is no file of an unknown kind: it is told as damaged,
// and a hidden run fails.
TEST_F(Adding, AVideoWhoseIndexIsDamagedIsToldAsDamaged)
{
    std::string bytes = ReadText(MakeClip("cut.mov", {.options = "-map 1 -map 0 -c:v prores_ks -c:a pcm_s16le"}));
    std::fill(bytes.begin() + ptrdiff_t(bytes.rfind("stsc") + 40), bytes.end(), '\0');
    const std::string cut = WriteTestFile("cut.mov", bytes);
    switcher.SwitchTo(VideoDvd);
    messages.Expect("The file " + cut + " is damaged, so it is left out: the index of its pictures cannot be read",
                    "Continue");
    adder.AddFiles({cut, MakeClip("whole.mp4")});
    EXPECT_THAT(Entries(), ElementsAre("whole"));
    EXPECT_EQ(adder.RefusedFileCount(), 1);
}

// A track that fills the sectors of the shortest track on a CD keeps the length of its sound in every container, so
// that it joins the next without silence; one second of sound is filled up to that shortest track.
TEST_F(Adding, ATrackIsAsLongAsItsSoundUnlessACdNeedsMore)
{
    constexpr int64_t kJustUnderFourSeconds = 4 * 44'100 - 12;
    RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100", "-af",
             "atrim=end_sample=176388", "-ac", "2", "-c:a", "pcm_s16le", "tone.wav"});
    RunTool({"sox", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", "second.wav", "synth", "1", "sine", "440"});
    const struct {
        const char* name;
        LStringList command;
        int64_t frames; // on the disc
    } kTracks[] = {
        {"tone.aif", {"sox", "tone.wav", "tone.aif"}, kJustUnderFourSeconds},
        {"tone.tta", {"ffmpeg", "-v", "error", "-i", "tone.wav", "tone.tta"}, kJustUnderFourSeconds},
        {"tone.mka", {"ffmpeg", "-v", "error", "-i", "tone.wav", "-c:a", "flac", "tone.mka"}, kJustUnderFourSeconds},
        {"tone.oga", {"flac", "-s", "--ogg", "tone.wav", "-o", "tone.oga"}, kJustUnderFourSeconds},
        {"tone.wav", {"true"}, kJustUnderFourSeconds},
        {"second.mka", {"ffmpeg", "-v", "error", "-i", "second.wav", "-c:a", "flac", "second.mka"}, 4 * 44'100},
    };
    for (const auto& [name, command, frames] : kTracks) {
        SCOPED_TRACE(name);
        RunTool(command);
        compilation.Clear();
        adder.AddFiles({TestPath(name)});
        ASSERT_EQ(compilation.RowCount(), 1);
        const LAudioCDTrack& track = compilation.Tracks()[0].track;
        EXPECT_EQ(track.lengthOverride > 0 ? track.lengthOverride : track.source->GetLength(), frames);
    }
}

// A hybrid WavPack file in a folder is one track, its correction file read with it; alone, the correction file is no
// sound, and not damaged sound.
TEST_F(Adding, AWavPackCorrectionFileIsReadWithItsHybridFile)
{
    RunTool({"wavpack", "-q", "-y", "-b256", "-c", MakeTone("album/song.wav", 1), "-o", TestPath("album/song.wv")});
    DeleteFile(TestPath("album/song.wav"));
    adder.AddPath(TestPath("album"));
    EXPECT_THAT(Entries(), ElementsAre("song"));
    compilation.Clear();
    adder.AddDropped({TestPath("album")});
    EXPECT_THAT(Entries(), ElementsAre("song"));
    compilation.Clear();
    messages.Expect("cannot be opened as an audio file", "Continue");
    adder.AddFiles({TestPath("album/song.wvc")});
    EXPECT_TRUE(compilation.IsEmpty());
    EXPECT_EQ(adder.RefusedFileCount(), 0);
}

// The hybrid file is whole: what is damaged is named.
TEST_F(Adding, ADamagedCorrectionFileIsToldAsSuch)
{
    RunTool({"wavpack", "-q", "-y", "-b256", "-c", MakeTone("album/song.wav", 1), "-o", TestPath("album/song.wv")});
    LByteBuffer correction = ReadBytes(TestPath("album/song.wvc"));
    for (size_t at = 64; at < correction.size(); at += 97)
        correction[at] ^= 0x5A;
    WriteTestFile("album/song.wvc", correction);
    messages.Expect(FormatString("The file %s, which makes %s whole, is damaged", TestPath("album/song.wvc"),
                                 TestPath("album/song.wv")),
                    "Continue");
    adder.AddFiles({TestPath("album/song.wv")});
    EXPECT_TRUE(compilation.IsEmpty());
}

// A sound editor that hands a track back damaged: the message says so, on an audio CD and on an MP3 disc.
TEST_F(Editing, ATrackThatTheSoundEditorDamagesIsToldAsDamaged)
{
    const FakeProgram editor("Ambrite",
                             R"sh(python3 -c "import sys; p = sys.argv[1]; b = bytearray(open(p, 'rb').read()); )sh"
                             R"sh(b[len(b) // 2] ^= 0x10; open(p, 'wb').write(b)" "$1")sh");
    for (const CompilationType type : {AudioCd, Mp3Cd}) {
        SCOPED_TRACE(int(type));
        compilation.Clear();
        switcher.SwitchTo(type);
        RunTool({"wavpack", "-q", "-y", MakeTone("song.wav", 2), "-o", TestPath("song.wv")});
        adder.AddFiles({TestPath("song.wv")});
        ASSERT_EQ(compilation.RowCount(), 1);
        messages.Expect(TestPath("song.wv") + " is damaged");
        EditTrackExternally(messages, compilation, 0);
    }
}

TEST_F(Adding, FilesKeepTheirOrderInFrontOfARow)
{
    adder.AddFiles({MakeTone("first.wav", 0.1), MakeTone("last.wav", 0.1)});
    adder.AddFiles({MakeTone("a.wav", 0.1), WriteTestFile("cover.jpg", "x"), MakeTone("b.wav", 0.1)}, {.row = 1});
    EXPECT_THAT(Entries(), ElementsAre("first", "a", "b", "last"));
}

// A hybrid WavPack file's correction file is part of the file beside it, not a track of its own; one without that
// file is tried as any other file is.
TEST_F(Adding, AFolderLeavesOutTheCorrectionFileOfAWavPackFileBesideIt)
{
    const std::string tone = MakeTone("album/b.wav", 0.5);
    RunTool({"wavpack", "-q", "-y", "-b256", "-c", tone, "-o", TestPath("album/a.wv")});
    CopyFileReplacing(TestPath("album/a.wvc"), TestPath("album/lone.wvc"));
    messages.Expect("lone.wvc", "Continue");
    adder.AddPath(TestPath("album"));
    EXPECT_THAT(Entries(), ElementsAre("a", "b"));

    messages.Expect("lone.wvc: Unsupported file");
    adder.AddDropped({TestPath("album")});
    EXPECT_THAT(messages.lastText, testing::Not(HasSubstr("a.wvc")));
    EXPECT_THAT(Entries(), ElementsAre("a", "b", "a", "b"));
}

TEST_F(Adding, OnlyAnAudioCdEndsAtNinetyNineTracks)
{
    const LStringList paths(101, MakeTone("t.mp3", 0.1));
    messages.Expect("maximum number of tracks");
    adder.AddFiles(paths);
    EXPECT_EQ(compilation.RowCount(), 99);
    switcher.SwitchTo(Mp3Cd);
    adder.AddFiles(paths);
    EXPECT_EQ(compilation.RowCount(), 200);

    // Hidden, the line names the file at which the adding stopped, and says that the rest stays out too.
    switcher.SwitchTo(AudioCd);
    compilation.Clear();
    messages.SetHidden(true);
    adder.AddFiles(paths);
    EXPECT_EQ(compilation.RowCount(), 99);
    EXPECT_EQ(messages.log, FormatString("Skipped %s: an audio CD holds 99 tracks at most, so this file is left out, "
                                         "and so is every file after it in the same list or folder\n",
                                         paths.back()));
}

// What damage cost a lossy file when it was converted to MP3 goes with the conversion, and goes away with it.
TEST_F(Adding, ASwitchCarriesWhatDamageCostAConvertedFile)
{
    LByteBuffer mp2 = ReadBytes(MakeTone("noise.mp2", 10));
    std::fill_n(mp2.begin() + ptrdiff_t(mp2.size() / 2), 20'000, 0);
    adder.AddFiles({WriteTestFile("zeroed.mp2", mp2)});
    ASSERT_EQ(compilation.RowCount(), 1);
    EXPECT_EQ(compilation.Tracks()[0].lostMs, 0);
    switcher.SwitchTo(Mp3Cd);
    // 20,000 bytes at the 384 kbit/s of ffmpeg's MP2 are 0.42 s.
    EXPECT_THAT(compilation.Tracks()[0].lostMs, testing::AllOf(testing::Gt(350), testing::Lt(500)));
    switcher.SwitchTo(AudioCd);
    EXPECT_EQ(compilation.Tracks()[0].lostMs, 0);
}

TEST(Mp3Room, IsReckonedAtTheBitRateOfTheSettings)
{
    Mp3EncoderSettings settings;
    settings.cbrBitRate = 224;
    EXPECT_EQ(EstimateMp3Bytes(settings, 90'000), 2'520'000);
    EXPECT_EQ(EstimateMp3Bytes(settings, 1'999), 55'972);
    settings.constantBitRate = false;
    settings.vbrMaxBitRate = 128;
    EXPECT_EQ(EstimateMp3Bytes(settings, 90'000), 1'440'000);
}

// No other file would fare better, so the adding ends, and nothing blames the file.
TEST_F(Adding, Mp3ThatCannotBeStoredEndsTheAddingWithTheDisksError)
{
    switcher.SwitchTo(Mp3Cd);
    const LStringList paths = {MakeTone("short.wav", 0.5), MakeTone("long.wav", 30), MakeTone("after.wav", 0.5)};
    const FileSizeLimit limit(200'000);
    messages.Expect("long.mp3: File too large");
    adder.AddFiles(paths);
    EXPECT_THAT(Entries(), ElementsAre("short"));
    EXPECT_THAT(ListTree(compilation.ConversionFolder()), ElementsAre("short.mp3"));
}

TEST_F(Adding, Mp3DiscEncodesFilesSideBySideIntoWhatOneAfterAnotherMakes)
{
    switcher.SwitchTo(Mp3Cd);
    const LStringList paths = {MakeTone("a/song.wav", 3, 440), MakeTone("b/song.flac", 1, 660),
                               MakeTone("c/other.wav", 2, 880)};
    adder.AddFiles({TestPath("a"), TestPath("b"), paths[2]});

    const std::string folder = compilation.ConversionFolder();
    ASSERT_THAT(ListTree(folder), ElementsAre("other.mp3", "song.mp3", "song1.mp3"));
    RecordingTask task;
    CreateFolderRecursive(TestPath("alone"));
    for (size_t row = 0; row < paths.size(); ++row) {
        std::string alone;
        ASSERT_EQ(ConvertToMp3(messages, task, paths[row], TestPath("alone"), alone), ConversionResult::Done);
        EXPECT_TRUE(ReadBytes(compilation.Tracks()[row].track.path) == ReadBytes(alone)) << paths[row];
    }
    EXPECT_EQ(compilation.Tracks()[1].track.path, PathCombine(folder, "song1.mp3"));
}

TEST_F(Adding, ACancelWhileMp3FilesAreEncodedStopsAllAndLeavesNoneOfThem)
{
    switcher.SwitchTo(Mp3Cd);
    const LStringList paths = {MakeTone("one.wav", 60), MakeTone("two.wav", 60), MakeTone("three.wav", 60)};
    RecordingTask task;
    task.CancelAtProgress(0.2);
    {
        const ConversionsAhead ahead(adder, paths, Mp3Cd);
        EXPECT_EQ(adder.AddAudioTrack(task, paths[0]), AddResult::Stop);
    }
    EXPECT_TRUE(compilation.IsEmpty());
    EXPECT_THAT(ListTree(compilation.ConversionFolder()), ElementsAre());
}

TEST_F(Switching, Mp3DiscConvertsIntoAPrivateFolderThatGoesWithTheTracks)
{
    const LStringList paths = {MakeTone("a/song.wav", 1), MakeTone("ready.mp3", 1), MakeTone("b/song.flac", 1)};
    adder.AddFiles(paths);
    switcher.SwitchTo(Mp3Cd);

    const std::string folder = compilation.ConversionFolder();
    EXPECT_THAT(ListTree(folder), ElementsAre("song.mp3", "song1.mp3"));
    EXPECT_EQ(compilation.CollectFilePaths(), paths);
    EXPECT_EQ(compilation.Tracks()[1].track.path, paths[1]);
    EXPECT_EQ(compilation.Tracks()[2].track.path, PathCombine(folder, "song1.mp3"));
    EXPECT_LT(compilation.TotalBytes(), *GetFileSize(paths[0]));
    EXPECT_EQ(compilation.Label(), "CDMP3");

    switcher.SwitchTo(DataCdIso);
    EXPECT_THAT(Entries(), ElementsAre("ready.mp3", "song.flac", "song.wav"));
    EXPECT_FALSE(FileExists(folder));
}

TEST_F(Switching, BackOnTheAudioCdTracksPlayTheFilesThatWereAddedUnlessTheyAreGone)
{
    const LStringList paths = {MakeTone("song.wav", 1), MakeTone("gone.wav", 1)};
    adder.AddFiles(paths);
    TrackItem edited = compilation.Tracks()[0];
    edited.track.title = "Edited";
    compilation.ReplaceTrack(0, std::move(edited));
    switcher.SwitchTo(Mp3Cd);
    std::filesystem::remove(paths[1]);
    switcher.SwitchTo(AudioCd);

    ASSERT_THAT(Entries(), ElementsAre("song", "gone"));
    EXPECT_EQ(compilation.Tracks()[0].track.path, paths[0]);
    EXPECT_EQ(compilation.Tracks()[0].track.title, "Edited");
    EXPECT_EQ(GetFolderPath(compilation.Tracks()[1].track.path), compilation.ConversionFolder());
}

TEST_F(Switching, ADataDiscBecomesAnMp3DiscWithoutABoxForEachFileThatIsNoSound)
{
    switcher.SwitchTo(DataCdIso);
    adder.AddFiles({MakeTone("song.wav", 1), WriteTestFile("notes.bin", "x"), WriteTestFile("more.dat", "y")});
    messages.Expect("Confirm Switch", "Switch to Audio");
    switcher.SwitchTo(Mp3Cd);
    EXPECT_THAT(Entries(), ElementsAre("song"));
    EXPECT_THAT(messages.log, HasSubstr("notes.bin: cannot be converted to MP3"));
}

TEST_F(Switching, KeepsWhatTheNewKindCanTakeOnceTheUserAgrees)
{
    switcher.SwitchTo(DataCdIso);
    adder.AddFiles({MakeClip("film.mp4"), WriteTestFile("notes.txt", "x"), WriteTestFile("broken.avi", "x")});
    messages.Expect("Confirm Switch", "Cancel");
    switcher.SwitchTo(VideoDvd);
    EXPECT_EQ(compilation.Type(), DataCdIso);
    EXPECT_EQ(compilation.EntryCount(), 3);
    EXPECT_EQ(messages.lastDefault, "Cancel");

    messages.Expect("Confirm Switch", "Switch to Video");
    switcher.SwitchTo(VideoDvd);
    ASSERT_THAT(Entries(), ElementsAre("film"));
    EXPECT_NEAR(compilation.Titles()[0].durationMs, 1000, 50);

    // An audio file on a video disc can take the disc with it.
    adder.SetHooks({.switchToAudio = [&] { switcher.SwitchTo(AudioCd); }});
    messages.Expect("change to an Audio Disk or skip?", "Change to Audio");
    messages.Expect("Confirm Switch", "Switch to Audio");
    adder.AddFiles({MakeTone("song.wav", 1)});
    ASSERT_THAT(Entries(), ElementsAre("film", "song"));
    EXPECT_EQ(compilation.Tracks()[0].durationMs, kShortestTrackMs);
}

TEST_F(Editing, NodesMoveButNeverIntoThemselves)
{
    WriteTestFile("a/b/file", "1");
    switcher.SwitchTo(DataCdIso);
    adder.AddPath(TestPath("a"));
    LFileSystemNode& a = *compilation.Root().FindChild("a");
    EXPECT_FALSE(compilation.MoveNode(a, *a.FindChild("b")));
    EXPECT_TRUE(compilation.MoveNode(*a.FindChild("b"), compilation.Root()));
    EXPECT_THAT(Entries(), ElementsAre("a/", "b/", "b/file"));

    EXPECT_EQ(CheckNodeName(a, " x:y.txt ").name, "xy.txt");
    EXPECT_EQ(CheckNodeName(a, "A").name, "A");
    for (const char* refused : {"B", "..", "/:"})
        EXPECT_FALSE(CheckNodeName(a, refused).name) << refused;
    EXPECT_FALSE(CheckNodeName(compilation.Root(), "a.b").name);
    EXPECT_EQ(CheckNodeName(compilation.Root(), "123456789012345é").name, "123456789012345");

    compilation.RemoveNode(*compilation.Root().FindChild("b"));
    EXPECT_THAT(Entries(), ElementsAre("a/"));
    EXPECT_EQ(compilation.TotalBytes(), 0);
}

} // namespace
} // namespace tolvane::test
