// The program itself, from its command line to a disc that other people's readers accept.
#include "base/file.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/path.h"
#include "base/settings.h"
#include "tests/support/damaged_sound.h"
#include "tests/support/files.h"
#include "tests/support/mp4_edits.h"
#include "tests/support/needs_root.h"
#include "tests/support/simulated_drives.h"
#include "tests/support/tools.h"
#include "tests/support/video_clips.h"

#include <gmock/gmock.h>

#include <unistd.h>

namespace tolvane::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// Without a display, as from a script.
ProgramResult TryTolvane(LStringList arguments)
{
    arguments.insert(arguments.begin(), {BuildPath("bin/tolvane"), "-hide", "-exit"});
    return TryTool(arguments, {{"QT_QPA_PLATFORM", ""}});
}

// Success has to be silent too: a mere warning on the error stream fails the test. The checks do
// not stop the caller, which goes on to look at the disc.
void RunTolvane(const LStringList& arguments)
{
    const ProgramResult run = TryTolvane(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
}

// Covers what file systems get wrong easily: a name with an accent, an ampersand and angle
// brackets, an empty file, and a file that does not end with a sector, as 1,000,001 bytes are 488
// sectors of 2048 and 577 bytes more.
void MakeFolder()
{
    WriteTestFile("folder/Résumé & <more>.txt", "text");
    WriteTestFile("folder/inner/noise.bin", NoiseBytes(1'000'001));
    WriteTestFile("folder/inner/empty", "");
}

void ExpectHoldsFolder(const std::string& image)
{
    // Files from an earlier check would hide one that is missing from this image.
    DeleteFolderTree(TestPath("read"));
    // The UTF-8 locale lets 7z write the accented name as MakeFolder did. The diff then reports
    // files missing on either side as well as those that differ.
    RunTool({"env", "LC_ALL=C.UTF-8", "7z", "x", "-oread", image});
    RunTool({"diff", "-r", "folder", "read/folder"});
}

// The sound of a file as an audio CD holds it.
std::string CdBytes(const std::string& path)
{
    // Neither rate nor channels are converted, so the bytes match those of a disc only for stereo
    // files at 44,100 Hz.
    return RunTool({"ffmpeg", "-v", "error", "-i", path, "-f", "s16le", "-"});
}

TEST(CommandLineRun, WritesAnImageOfEveryDataType)
{
    MakeFolder();
    // Each round writes over the "d.iso" of the round before, so an image in the way is replaced
    // without a question.
    for (const std::string type : {"datacd", "datadvd", "databluray", "udfdvd", "udfbluray"}) {
        SCOPED_TRACE(type);
        RunTolvane({"-type", type, "-label", "DATA1", "-drive", "d.iso", "-file", "folder", "-burn"});
        ExpectHoldsFolder("d.iso");
        // With -p, blkid probes the image itself. For the udf types it has to report UDF, for the
        // others ISO 9660.
        EXPECT_THAT(RunTool({"/sbin/blkid", "-p", "d.iso"}),
                    testing::AllOf(HasSubstr(" LABEL=\"DATA1\""),
                                   HasSubstr(type.starts_with("udf") ? "TYPE=\"udf\"" : "TYPE=\"iso9660\"")));
    }
}

TEST(CommandLineRun, BurnsProjectsAndLeavesNoTemporaryFiles)
{
    // The slash in the second title cannot be part of a file name, so the track is expected as
    // AC_DC.mp3.
    WriteTestFile(
        "mp3.tvp",
        FormatString(
            R"(<TolvaneProject type="25"><TrackList><Audiotrack file="%s" title="First"/><Audiotrack file="%s" title="AC/DC"/></TrackList></TolvaneProject>)",
            MakeTone("a.flac", 2), MakeTone("b.mp3", 1)));
    // This folder in the caches stands for one of the user's that a cleanup could take for its
    // own; it has to outlast both burns.
    const std::string usersOwn = GetCachesFolder() + "/MP3-CD";
    CreateFolderRecursive(usersOwn);
    for (const char* level : {"0", "90"}) {
        RunTolvane({"-normalize", level, "-drive", "m.iso", "-burn", "-load", "mp3.tvp"});
        DeleteFolderTree(TestPath("read"));
        RunTool({"7z", "x", "-oread", "m.iso"});
        const LStringList names = ListTree(TestPath("read"));
        ASSERT_THAT(names,
                    testing::UnorderedElementsAre(testing::EndsWith("First.mp3"), testing::EndsWith("AC_DC.mp3")));
        // A second of CD sound is 44,100 * 2 channels * 2 bytes = 176,400 bytes, so First.mp3 has
        // to decode to exactly 352,800. Silence added by the encoder and not marked as such would
        // make it longer.
        for (const std::string& name : names)
            EXPECT_EQ(CdBytes("read/" + name).size(), (name.ends_with("First.mp3") ? 2 : 1) * 176400) << name;
    }
    EXPECT_TRUE(IsFolder(usersOwn));
    EXPECT_THAT(ListTree(GetCachesFolder()), testing::Not(testing::Contains(testing::EndsWith(".mp3"))));

    // The file is named x.txt on the disc but read from "source", so the project's name has to win
    // over that of the file.
    WriteTestFile(
        "hybrid.tvp",
        FormatString(
            R"(<TolvaneProject type="11"><DiskLabel>BOTH</DiskLabel><Folder>in<File name="x.txt">%s</File></Folder></TolvaneProject>)",
            WriteTestFile("source", "content")));
    RunTolvane({"-drive", "h.iso", "-burn", "-load", "hybrid.tvp"});
    // The content is read through the Joliet names and the label through UDF, which shows that the
    // one image carries both file systems.
    EXPECT_EQ(RunTool({"isoinfo", "-J", "-x", "/in/x.txt", "-i", "h.iso"}), "content");
    EXPECT_THAT(RunTool({"/usr/bin/udfinfo", "h.iso"}), HasSubstr("label=BOTH"));
}

// Five short tracks fit below the limit and the long one in their midst does not, whether it is converted when the
// project is loaded or encoded for the burn.
TEST(CommandLineRun, Mp3DiscThatRunsOutOfRoomFailsWithTheDisksErrorAndBurnsNothing)
{
    // As CD sound, half a second takes 88,200 bytes and ninety seconds 15,876,000, far to either
    // side of this limit.
    constexpr uint64_t kFileSizeLimit = 2'000'000;
    for (const auto& [extension, level] : {std::pair{".wav", "0"}, {".mp3", "90"}}) {
        SCOPED_TRACE(extension);
        std::string rows;
        // The long track is the third, so there are tracks before and after it that could be
        // converted without trouble.
        for (const int track : {1, 2, 3, 4, 5, 6}) {
            const std::string tone = MakeTone(FormatString("t%d%s", track, extension), track == 3 ? 90 : 0.5);
            rows += FormatString(R"(<Audiotrack file="%s"/>)", tone);
        }
        WriteTestFile("mp3.tvp",
                      FormatString(R"(<TolvaneProject type="25"><TrackList>%s</TrackList></TolvaneProject>)", rows));
        // Set only after the tones and the project are written, because the limit would hit those
        // files as well. It ends with each round, before the next tones are made.
        const FileSizeLimit limit(kFileSizeLimit);
        const ProgramResult run = TryTolvane({"-normalize", level, "-drive", "m.iso", "-burn", "-load", "mp3.tvp"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.errors, HasSubstr(": File too large"));
        // The lack of room must not be blamed on the long source file, which is sound.
        EXPECT_THAT(run.errors, testing::Not(HasSubstr("t3" + std::string(extension))));
        EXPECT_FALSE(FileExists(TestPath("m.iso")));
        EXPECT_THAT(ListTree(GetCachesFolder()), testing::Not(testing::Contains(testing::EndsWith(".mp3"))));
    }
}

// Float sound that reaches both ends of what 16 bits hold, -1 and 32767/32768, so that none of it needs limiting.
std::string MakeFullScaleFloats(const std::string& name)
{
    // The factor 1.2 drives the wave beyond both ends, and min and max cut it off there, so the
    // extremes are really reached. The commas are escaped because a bare one would end the filter
    // in ffmpeg's syntax.
    const auto clipped = [](const char* wave) { return FormatString("max(-1\\,min(32767/32768\\,1.2*%s))", wave); };
    // The bar separates the expressions of two channels, and the differing waves would show
    // channels that were swapped or mixed.
    RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
             FormatString("aevalsrc=%s|%s:d=1:s=44100", clipped("sin(2*PI*440*t)"), clipped("cos(2*PI*330*t)")), "-c:a",
             "pcm_f32le", name});
    return TestPath(name);
}

TEST(CommandLineRun, BurnsAndCopiesAnAudioCd)
{
    SimulatedDrive one("one", "CD-R");
    SimulatedDrive two("two", "CD-R");
    RunTolvane({"-type", "audio", "-drive", "SIM one", "-file", MakeTone("a.flac"), "-file", MakeTone("b.mp3", 6),
                "-file", MakeFullScaleFloats("c.wav"), "-burn"});
    EXPECT_THAT(ReadText(one.PathOf("disc.cue")), HasSubstr("TRACK 03"));
    const std::string burned = ReadText(one.PathOf("disc.bin"));
    // The lossless file and the floats have to be on the disc bit for bit, wherever they start in
    // the image. The MP3 is not compared.
    for (const char* name : {"a.flac", "c.wav"})
        EXPECT_NE(burned.find(CdBytes(name)), std::string::npos) << name;

    // The copy has the pauses of the source, not two seconds more for each.
    RunTolvane({"-drive", "SIM one", "-copy", "SIM two"});
    // Times are minutes, seconds and frames: the first track ends at 5 seconds and the second
    // starts at 7, after a pause of two. A copy that added its own pause would start it at 9.
    EXPECT_THAT(ReadText(one.PathOf("disc.cue")),
                HasSubstr("TRACK 02 AUDIO\n    INDEX 00 00:05:00\n    INDEX 01 00:07:00"));
    EXPECT_EQ(ReadText(two.PathOf("disc.cue")), ReadText(one.PathOf("disc.cue")));
    // Compared inside EXPECT_TRUE, so that a difference does not print megabytes of sound.
    EXPECT_TRUE(ReadText(two.PathOf("disc.bin")) == ReadText(one.PathOf("disc.bin")));
}

// ffmpeg writes its encoder's name into every file that it makes, which is no title; sox writes no tags at all.
TEST(CommandLineRun, EveryTrackGetsATitleInTheCdText)
{
    SimulatedDrive drive("one", "CD-R");
    SetSetting("CDRecorder", "SAO", "1");
    // These two files carry only ffmpeg's own tag, so their titles have to come from their file
    // names.
    const auto ffmpeg = [](const std::string& name) {
        RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=d=4", "-ac", "2", "-ar", "44100", name});
        return TestPath(name);
    };
    RunTool({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "Sox Song.wav", "synth", "4", "sine", "440"});
    // An artist without a title: the title still comes from the file name, while the performer
    // comes from the tag.
    RunTool({"lame", "--silent", "--ta", "The Band", TestPath("Sox Song.wav"), "Band Only.mp3"});
    // Here the tag has a title, which has to win over the file name "tagged".
    RunTool({"lame", "--silent", "--tt", "Tagged", TestPath("Sox Song.wav"), "tagged.mp3"});
    RunTolvane({"-type", "audio", "-drive", drive.Name(), "-file", ffmpeg("Ffmpeg Song.wav"), "-file",
                TestPath("Sox Song.wav"), "-file", ffmpeg("Ffmpeg Tune.mp3"), "-file", TestPath("Band Only.mp3"),
                "-file", TestPath("tagged.mp3"), "-burn"});

    // It reads disc.cdt, which the cue sheet names.
    EXPECT_THAT(ReadText(drive.PathOf("disc.cue")), HasSubstr("CDTEXTFILE \"disc.cdt\""));
    // It runs in the drive's folder because the cue sheet names its files without a path. The dots
    // of the expression also match line ends, so it checks that the titles stand in the order of
    // the tracks.
    EXPECT_THAT(
        RunTool({"env", "-C", drive.PathOf(""), "cd-info", "--no-device-info", "--no-cddb", "--cue-file", "disc.cue"}),
        testing::ContainsRegex("Track  1:.*TITLE: Ffmpeg Song.*Track  2:.*TITLE: Sox Song"
                               ".*Track  3:.*TITLE: Ffmpeg Tune.*Track  4:.*TITLE: Band Only.*PERFORMER: "
                               "The Band.*Track  5:.*TITLE: Tagged"));
}

// Each of the usual ways of tagging a file, as the programs that make such files write it.
TEST(CommandLineRun, TakesTheCdTextOfATrackFromTheTagsOfEveryFormat)
{
    SimulatedDrive drive("one", "CD-R");
    SetSetting("CDRecorder", "SAO", "1");
    SetSetting("Settings", "AlbumTitle", "Formats");
    RunTool({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "tone.wav", "synth", "4", "sine", "440"});
    // The APE tag of the last entry below is added to an existing file, so this MP3 has to be made
    // before the commands run.
    RunTool({"lame", "--silent", "tone.wav", "ape.mp3"});
    // The order of the entries is the order of the tracks on the disc: the expected Track 4 is the
    // fourth entry, a.m4a.
    const struct {
        std::string name;
        LStringList command;
    } kFiles[] = {
        {"a.flac", {"flac", "-s", "-T", "TITLE=Flac Title", "-T", "ARTIST=Flac Artist", "tone.wav", "-o", "a.flac"}},
        {"a.ogg", {"oggenc", "-Q", "-t", "Vorbis Title", "-a", "Vorbis Artist", "tone.wav", "-o", "a.ogg"}},
        {"a.opus", {"opusenc", "--quiet", "--title", "Opus Title", "--artist", "Opus Artist", "tone.wav", "a.opus"}},
        {"a.m4a",
         {"ffmpeg", "-v", "error", "-i", "tone.wav", "-c:a", "alac", "-metadata", "title=Alac Title", "-metadata",
          "artist=Alac Artist", "a.m4a"}},
        {"a.wv",
         {"wavpack", "-q", "-w", "Title=WavPack Title", "-w", "Artist=WavPack Artist", "tone.wav", "-o", "a.wv"}},
        {"ape.mp3",
         {"/usr/bin/python3", "-c",
          "from mutagen.apev2 import APEv2\nt = APEv2()\nt['Title'] = 'Ape Title'\nt['Artist'] = 'Ape Artist'\n"
          "t.save('ape.mp3')"}},
    };
    LStringList arguments = {"-type", "audio", "-drive", drive.Name()};
    // A file is made and then added to the command line in the same step, which keeps the two
    // orders alike.
    for (const auto& [name, command] : kFiles) {
        RunTool(command);
        arguments.insert(arguments.end(), {"-file", TestPath(name)});
    }
    arguments.push_back("-burn");
    RunTolvane(arguments);

    EXPECT_THAT(
        RunTool({"env", "-C", drive.PathOf(""), "cd-info", "--no-device-info", "--no-cddb", "--cue-file", "disc.cue"}),
        testing::ContainsRegex("Track  1:.*TITLE: Flac Title.*PERFORMER: Flac Artist"
                               ".*Track  2:.*TITLE: Vorbis Title.*PERFORMER: Vorbis Artist"
                               ".*Track  3:.*TITLE: Opus Title.*PERFORMER: Opus Artist"
                               ".*Track  4:.*TITLE: Alac Title.*PERFORMER: Alac Artist"
                               ".*Track  5:.*TITLE: WavPack Title.*PERFORMER: WavPack Artist"
                               ".*Track  6:.*TITLE: Ape Title.*PERFORMER: Ape Artist"));
}

TEST(CommandLineRun, TakesADataDiscThroughEveryJob)
{
    SimulatedDrive one("one", "DVD-RW");
    SimulatedDrive two("two", "DVD+R DL");
    MakeFolder();
    // The list has an empty line ahead of its one entry, which must be skipped and not be taken
    // for a file.
    RunTolvane({"-type", "data", "-drive", "SIM two", "-list", WriteTestFile("list", "\nfolder\n"), "-burn"});
    ExpectHoldsFolder(two.PathOf("disc.iso"));

    RunTolvane({"-drive", "SIM two", "-copy", "SIM one"});
    // The copy leaves the tray open, and the next job has to find the disc in the drive.
    one.CloseTray();
    RunTolvane({"-drive", "SIM one", "-isocreate", "saved.iso"});
    ExpectHoldsFolder("saved.iso");

    // The rewritable disc now holds the copy, so there is something to erase. The image saved from
    // it is written back afterwards.
    RunTolvane({"-drive", "SIM one", "-erase"});
    EXPECT_FALSE(FileExists(one.PathOf("disc.iso")));
    RunTolvane({"-drive", "SIM one", "-isowrite", "saved.iso"});
    ExpectHoldsFolder(one.PathOf("disc.iso"));

    // Erasing comes first, wherever it stands.
    RunTolvane({"-type", "dvd", "-drive", "SIM one", "-burn", "-erase", WriteTestFile("new.txt", "new")});
    // The disc held the saved folder until now. A listing of nothing but the new file shows that
    // it was erased and not added to.
    EXPECT_EQ(RunTool({"isoinfo", "-J", "-f", "-i", one.PathOf("disc.iso")}), "/new.txt\n");
    EXPECT_THAT(LSettingsKey("UsageStats").GetValueNames(), IsEmpty()); // a hidden run is not counted
}

TEST(CommandLineRun, FailsWithAReasonAndHarmsNothing)
{
    SimulatedDrive drive("one", "CD-RW");
    const std::string source = WriteTestFile("source.iso", "precious");
    // Each line has to fail with exit code 1 and say why. Some name the source itself as the
    // target, one misspells the name of the drive, and two leave -drive without a value.
    const std::pair<LStringList, const char*> failures[] = {
        {{"-type", "datacd", "-drive", "d.iso", "-file", "missing", "-burn"}, "missing: not found"},
        {{"-type", "datacd", "-drive", "nowhere/d.iso", source, "-burn"}, "nowhere/d.iso"},
        {{"-type", "datacd", "-drive", source, source, "-burn"}, "source.iso"},
        {{"-drive", source, "-isowrite", source}, "source.iso"},
        {{"-type", "datadvd", "-drive", "SIM one", source, "-burn"}, "tolvane: "},
        {{"-type", "audio", "-drive", "d.iso", MakeTone("a.wav"), "-burn"}, "does not support writing Audio CDs"},
        {{"-drive", "SIM onw", "-erase"}, "no drive named"},
        {{"-drive", "d.iso", "-burn", "-load", source}, "not a valid Tolvane Project"},
        {{"-drive", "d.iso", "-burn", "-load", "missing.tvp"}, "File does not exist"},
        {{"-type", "datacd", "-drive", "-burn", source}, "-drive needs a value"},
        {{"-type", "datacd", "-drive", "", source, "-burn"}, "-drive needs a value"}, // not the drive chosen last
    };
    for (const auto& [arguments, reason] : failures) {
        const ProgramResult run = TryTolvane(arguments);
        EXPECT_EQ(run.exitCode, 1) << Join(arguments, " ");
        EXPECT_THAT(run.errors, HasSubstr(reason));
    }
    // With a drive at hand, the image file is the only reason.
    EXPECT_THAT(TryTolvane({"-type", "audio", "-drive", "d.iso", MakeTone("a.wav"), "-burn"}).errors,
                Not(HasSubstr("No Burner Drive was detected")));
    // The lines that write to their own source have to be refused before that file is opened for
    // writing, or its content would be gone.
    EXPECT_EQ(ReadText(source), "precious");
    EXPECT_FALSE(FileExists(TestPath("d.iso")));
    // In "-drive -burn" the option must not be taken for the name of an image file.
    EXPECT_FALSE(FileExists(TestPath("-burn")));
    EXPECT_FALSE(drive.WasAskedToRecord());
    EXPECT_THAT(LSettingsKey("UsageStats").GetValueNames(), IsEmpty());
}

// The same within a minute and 800 MB of address space (none under AddressSanitizer, which reserves terabytes).
ProgramResult TryTolvaneWithinLimits(const LStringList& arguments)
{
#ifdef __SANITIZE_ADDRESS__
    constexpr const char* kAddressSpaceKiB = "unlimited";
#else
    // The shell's ulimit counts in KiB, so this is 819,200,000 bytes.
    constexpr const char* kAddressSpaceKiB = "800000";
#endif
    // A run that hangs is ended by timeout, whose exit code 124 no test here expects. The program
    // starts only if the limit could be set, and the exec puts it in the place of bash, with its
    // path passed as $0.
    LStringList limited = {"timeout",
                           "60",
                           "bash",
                           "-c",
                           FormatString(R"(ulimit -v %s && exec "$0" "$@")", kAddressSpaceKiB),
                           BuildPath("bin/tolvane"),
                           "-hide",
                           "-exit"};
    limited.insert(limited.end(), arguments.begin(), arguments.end());
    return TryTool(limited, {{"QT_QPA_PLATFORM", ""}});
}

// The paths go into the XML as they are, so they must not contain a quote, an ampersand or an
// angle bracket.
std::string MakeTrackList(int type, const LStringList& paths)
{
    std::string rows;
    for (const std::string& path : paths)
        rows += FormatString(R"(<Audiotrack file="%s"/>)", path);
    return FormatString(R"(<TolvaneProject type="%d"><TrackList>%s</TrackList></TolvaneProject>)", type, rows);
}

// A damaged lossless file fails its line by name before the disc is touched, on an audio CD and on an MP3 disc, beside
// a healthy file of its format, and named alone, in a list, in a folder or in a project. Nothing healthy is told
// damaged.
TEST(CommandLineRun, ADamagedFileFailsItsLineWhateverElseIsOnIt)
{
    SimulatedDrive drive("A");
    const std::vector<DamagedSoundFile> files = MakeDamagedLosslessFiles();
    LStringList all;
    CreateFolderRecursive(TestPath("damaged"));
    // Every damaged file follows the healthy one of its format, and a copy goes into one folder
    // that holds damaged files alone.
    for (const DamagedSoundFile& file : files) {
        all.push_back(file.whole);
        all.push_back(file.path);
        ASSERT_TRUE(CopyFileReplacing(file.path, TestPath("damaged/" + GetFileName(file.path))));
    }
    // Runs one command line on a fresh blank and returns its errors, so that the caller can see at
    // which stage a file was refused. All of the paths in damaged have to be named.
    const auto expectFailure = [&](const LStringList& arguments, const LStringList& damaged) -> std::string {
        drive.InsertBlank("CD-R");
        // Without this, a recording asked for in an earlier run would count against this one.
        drive.ClearCommands();
        const ProgramResult run = TryTolvaneWithinLimits(arguments);
        EXPECT_EQ(run.exitCode, 1) << run.errors;
        EXPECT_FALSE(drive.WasAskedToRecord());
        EXPECT_THAT(run.errors, Not(HasSubstr("missing an audio codec")));
        EXPECT_THAT(run.errors, Not(HasSubstr("left out"))) << "the line fails instead";
        for (const std::string& path : damaged) {
            // The name and the word have to be on the same line, so the complaint about one file
            // cannot pass for that about another.
            EXPECT_THAT(run.errors, testing::ContainsRegex(FormatString("%s[^\n]*damaged", path)));
            EXPECT_THAT(run.errors, Not(HasSubstr(path + ": cannot be converted")));
        }
        // Healthy files must not be mentioned at all, since even an unrelated remark could be read
        // as a complaint.
        for (const DamagedSoundFile& file : files)
            EXPECT_THAT(run.errors, Not(HasSubstr(file.whole))) << "a healthy file is told damaged";
        return run.errors;
    };
    LStringList refusedOnAdding; // the others are found by the burn's checks
    for (const DamagedSoundFile& file : files) {
        SCOPED_TRACE(file.path);
        const std::string errors = expectFailure(
            {"-type", "audio", "-drive", drive.Name(), "-file", file.whole, "-file", file.path, "-burn"}, {file.path});
        // This wording belongs to the check made when a file is added. A file that fails without
        // it got as far as the checks of the burn.
        if (errors.find(file.path + " is damaged, so this command line fails") != std::string::npos)
            refusedOnAdding.push_back(file.path);
        WriteTestFile("mp3.tvp", MakeTrackList(25, {file.whole, file.path}));
        expectFailure({"-drive", drive.Name(), "-burn", "-load", TestPath("mp3.tvp")}, {file.path});
    }
    // With an empty list, the three calls below would look for no names and prove much less.
    EXPECT_THAT(refusedOnAdding, Not(IsEmpty()));
    // Together, those that adding finds damaged fail the line before the burn would find the others.
    WriteTestFile("list", Join(all, "\n"));
    expectFailure({"-type", "audio", "-drive", drive.Name(), "-list", TestPath("list"), "-burn"}, refusedOnAdding);
    // In the folder the same files have other paths, and the errors have to give those.
    LStringList inFolder;
    for (const std::string& path : refusedOnAdding)
        inFolder.push_back(TestPath("damaged/" + GetFileName(path)));
    expectFailure({"-type", "audio", "-drive", drive.Name(), "-file", TestPath("damaged"), "-burn"}, inFolder);
    WriteTestFile("audio.tvp", MakeTrackList(0, all));
    expectFailure({"-drive", drive.Name(), "-burn", "-load", TestPath("audio.tvp")}, refusedOnAdding);
}

// Boxes nested as deeply as a file has room for, at the end of the index of an MP4 or M4A file: a title is read on
// the thread that decodes its pictures, a track on the main one. Each burns as it would without them; a track whose
// innermost box states more than the file holds fails its line by name.
TEST(CommandLineRun, BoxesNestedAtTheEndOfAFileBurnAsTheFileWould)
{
    constexpr int kDeep = 60'000; // 480 KB of boxes
    SimulatedDrive drive("A", "CD-R");
    const std::string clip = MakeClip("clip.mp4", {.size = "64x48"});
    const std::string song = MakeTone("song.wav", 1);
    RunTool({"ffmpeg", "-v", "error", "-i", song, "-c:a", "alac", TestPath("song.m4a")});
    const struct {
        std::string type;
        std::string path;
        int exitCode;
    } cases[] = {
        {"videodvd", WriteWithNestedBoxes(clip, "nested.mp4", kDeep, "trak"), 0},
        {"audio", WriteWithNestedBoxes(TestPath("song.m4a"), "nested.m4a", kDeep, "trak"), 0},
        {"audio", WriteWithNestedBoxes(TestPath("song.m4a"), "cut.m4a", kDeep, "trak", true), 1},
    };
    for (const auto& [type, path, exitCode] : cases) {
        SCOPED_TRACE(path);
        drive.InsertBlank("CD-R");
        // The film goes to an image file, as the drive holds a CD; the tracks go to the drive.
        const std::string target = type == "audio" ? drive.Name() : TestPath("film.iso");
        // Running out of stack, memory or time over the deep nesting would give another exit code
        // than the 0 or 1 expected here.
        const ProgramResult run = TryTolvaneWithinLimits({"-type", type, "-drive", target, "-file", path, "-burn"});
        EXPECT_EQ(run.exitCode, exitCode) << run.errors;
        if (exitCode != 0) {
            EXPECT_THAT(run.errors, testing::ContainsRegex(path + "[^\n]*damaged"));
        }
    }
    // The film of the first case is opened by another reader, as an exit code of 0 alone does not
    // show that there is a title on it.
    EXPECT_THAT(RunTool({"lsdvd", TestPath("film.iso")}), HasSubstr("Title: 01"));
}

TEST(CommandLineRun, SecondLaunchHandsItsFilesToTheFirst)
{
    MakeFolder();
    // It is started without -exit and in the root folder. So the names given to the second launch
    // lead to the right files only if they are resolved from the second one's folder.
    std::optional<ChildProcess> first =
        ChildProcess::Start({BuildPath("bin/tolvane"), "-hide", "-type", "datacd", "missing"},
                            {.errors = ChildProcess::Stream::Pipe, .folder = "/"});
    char complaint = 0; // about the missing file, so it is listening
    // The read blocks until the first complaint arrives, so the second launch cannot come too
    // early and find nobody to hand its files to.
    ASSERT_EQ(read(first->Errors().Get(), &complaint, 1), 1);

    EXPECT_EQ(TryTolvane({"folder", "-drive", "d.iso", "-burn"}).exitCode, 0);
    // Nothing on its own command line tells the first program to end, so it is the -exit of the
    // second launch that ends it, once the burn is done.
    ASSERT_TRUE(WaitUntil([&] { return !first->IsRunning(); }));
    EXPECT_EQ(first->ExitCode(), 0);
    ExpectHoldsFolder("d.iso");
}

TEST(CommandLineRun, BurnsThroughARealKernel)
{
    TOLVANE_NEEDS_ROOT("tools/with-recorder");
    MakeFolder();
    // The tool runs the program with a recorder that it sees as GUEST RECORDER, and what was
    // burned is then checked in burned.iso.
    RunTool({SourcePath("tools/with-recorder"), "burned.iso", BuildPath("bin/tolvane"), "-hide", "-type", "datadvd",
             "-drive", "GUEST RECORDER", "-file", "folder", "-burn", "-exit"});
    ExpectHoldsFolder("burned.iso");
}

// Installed, moved elsewhere and run where neither the source tree nor the build tree can be seen: all that the
// program needs was installed, and it finds it from where it is.
TEST(InstalledProgram, MakesDiscsWithTheTreesItCameFromOutOfSight)
{
    TOLVANE_NEEDS_ROOT("hiding the trees");
    RunTool({"cmake", "--install", BuildPath(""), "--prefix", TestPath("staged")});
    // After the move, any path that was fixed during the installation leads nowhere.
    ASSERT_EQ(rename(TestPath("staged").c_str(), TestPath("moved").c_str()), 0);
    const std::string share = TestPath("moved/share");
    EXPECT_EQ(RunTool({"desktop-file-validate", share + "/applications/com.qorsoftware.tolvane.desktop"}), "");
    // The globs2 file is generated here from the installed description of the type, so the check
    // below shows that *.tvp files are recognized.
    RunTool({"update-mime-database", share + "/mime"});
    EXPECT_THAT(ReadText(share + "/mime/globs2"), HasSubstr("application/x-tolvane-project:*.tvp"));
    // With -ww groff gives all its warnings and with -z it prints no page, so anything on the
    // error stream is a mistake in the manual.
    const ProgramResult manual =
        TryTool({"sh", "-c", R"(gzip -dc "$1" | groff -man -ww -z)", "sh", share + "/man/man1/tolvane.1.gz"});
    EXPECT_EQ(manual.exitCode, 0);
    EXPECT_EQ(manual.errors, "");
    EXPECT_THAT(ReadText(share + "/doc/tolvane/copyright"),
                testing::StartsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));

    // The mounts are made in a namespace of their own, so the empty file systems cover the build
    // and source trees for this run alone. The shift drops those two paths, and what is left in $@
    // is the installed program with its arguments.
    const auto burnUnseen = [](LStringList arguments) {
        arguments.insert(arguments.begin(),
                         {"unshare", "--mount", "sh", "-c",
                          R"(mount -t tmpfs none "$1" && mount -t tmpfs none "$2" && shift 2 && exec "$@")", "sh",
                          BuildPath(""), SourcePath(""), TestPath("moved/bin/tolvane"), "-hide", "-exit", "-burn"});
        const ProgramResult run = TryTool(arguments, {{"QT_QPA_PLATFORM", ""}});
        // Unlike RunTolvane, this checks the exit code alone and shows the errors only when it is
        // not 0.
        EXPECT_EQ(run.exitCode, 0) << run.errors;
    };
    MakeFolder();
    burnUnseen({"-type", "datacd", "-label", "DATA1", "-drive", "d.iso", "-file", "folder"});
    ExpectHoldsFolder("d.iso");
    const std::string clip = MakeClip("clip.mp4");
    burnUnseen({"-type", "videodvd", "-label", "FILM1", "-drive", "v.iso", "-file", clip});
    EXPECT_THAT(RunTool({"lsdvd", "v.iso"}), testing::AllOf(HasSubstr("Disc Title: FILM1"), HasSubstr("Title: 01")));
    // Its menu application comes from the installed data.
    burnUnseen({"-type", "videobluray", "-drive", "b.iso", "-file", clip});
    // A player starts a Blu-ray video disc from index.bdmv, so its presence shows that the
    // structure of the disc was written.
    EXPECT_THAT(RunTool({"7z", "l", "b.iso"}), HasSubstr("index.bdmv"));
}

} // namespace
} // namespace tolvane::test
