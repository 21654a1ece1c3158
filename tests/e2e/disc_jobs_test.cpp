// Hidden runs in which the disc has to be changed, the drive fails, or the program is killed.
#include "base/file_system.h"
#include "base/folders.h"
#include "base/interruption.h"
#include "base/settings.h"
#include "tests/support/files.h"
#include "tests/support/simulated_drives.h"
#include "tests/support/tools.h"
#include "tests/support/video_clips.h"

#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>
#include <unistd.h>

namespace tolvane::test {
namespace {

using testing::HasSubstr;
using testing::Not;

// Starts the program on a simulated drive in the constructor and then follows it from outside,
// through its error pipe, its exit status, its open files and signals. The pipe is read once: what
// ReadErrorLine has taken is missing from a later ReadErrors. The usual order is to wait for a
// line or for a state of the drive, act on it, call WaitForStatus, and read the rest of the errors
// last.
class HiddenRun {
public:
    // With a number of descriptors left, the program starts with enough of them allowed, but all others already
    // open, and cannot raise the limit.
    HiddenRun(const SimulatedDrive& drive, LStringList arguments, std::optional<int> descriptorsLeft = std::nullopt)
    {
        // With 17 left, the loop opens descriptors 3 to 238 on /dev/null (256 - 17 = 239), so the
        // program can open only 239 to 255 beside its three standard streams.
        constexpr int kAllowed = 256;
        // The drive stands in front of the test's own arguments, so a test that adds "-drive" with
        // an image file names it later, and the later one counts.
        arguments.insert(arguments.begin(), {BuildPath("bin/tolvane"), "-hide", "-exit", "-drive", drive.Name()});
        // This goes in front of the program's path, which bash then sees as $0 and the rest as $@.
        // The eval is needed because a redirection takes no variable as its descriptor number. The
        // exec replaces bash, so the process id still belongs to the program and signals reach it.
        if (descriptorsLeft)
            arguments.insert(
                arguments.begin(),
                {"bash", "-c",
                 FormatString(R"(ulimit -n %d; for ((fd = 3; fd < %d; fd++)); do eval "exec $fd</dev/null"; )"
                              R"(done; exec "$0" "$@")",
                              kAllowed, kAllowed - *descriptorsLeft)});
        // The program runs in the test's folder, so relative names such as "out.iso" end up where
        // TestPath finds them.
        m_program = ChildProcess::Start(arguments, {.errors = ChildProcess::Stream::Pipe, .folder = TestPath()});
    }

    // Empty once the program has ended.
    std::string ReadErrorLine()
    {
        std::string line;
        // One byte at a time, so that nothing behind the line end is taken from the pipe. The call
        // blocks until a line is complete or the pipe is closed, and an empty line gives an empty
        // string too.
        for (char c = 0; read(m_program->Errors().Get(), &c, 1) == 1 && c != '\n';)
            line += c;
        return line;
    }

    // -1 when it has not ended in time; it is then killed.
    int WaitForStatus()
    {
        // A program that has ended but has no exit code to give counts as -1 as well, which no
        // test takes for a success.
        if (WaitUntil([this] { return !m_program->IsRunning(); }))
            return m_program->ExitCode().value_or(-1);
        m_program->Kill();
        return -1;
    }

    // All that is left, once the program has ended.
    std::string ReadErrors() { return ReadUntilEnd(m_program->Errors().Get()); }

    bool HasFileOpenIn(const std::string& folder) const
    {
        // The listing shows each descriptor as a link to its file. The slash after the folder
        // keeps "images" from matching a neighbour such as "images2".
        return TryTool({"ls", "-l", FormatString("/proc/%d/fd", m_program->Id())}).output.find(folder + "/") !=
               std::string::npos;
    }

    void Kill() { m_program->Kill(); }
    void SendSignal(int signal) { m_program->SendSignal(signal); }

private:
    std::optional<ChildProcess> m_program;
};

// The Joliet names (-J) keep "a.txt" as it is written; ReadBurnedFile asks for that name with -J
// too, and would not find it among the plain ISO 9660 names.
std::string MakeImage()
{
    WriteTestFile("files/a.txt", "content");
    RunTool({"genisoimage", "-quiet", "-J", "-o", "source.iso", "files"});
    return TestPath("source.iso");
}

std::string ReadBurnedFile(const SimulatedDrive& drive)
{
    return RunTool({"isoinfo", "-J", "-x", "/a.txt", "-i", drive.PathOf("disc.iso")});
}

TEST(HiddenJobs, EachCopyWaitsForItsOwnDisc)
{
    SimulatedDrive drive("A", "CD-R");
    HiddenRun run(drive, {"-type", "datacd", "-copies", "2", "-file", WriteTestFile("a.txt", "content"), "-burn"});
    // The line arrives only once the first copy is done, so its disc can be read while the program
    // waits for the next one.
    ASSERT_THAT(run.ReadErrorLine(), HasSubstr("Please insert a new disc"));
    EXPECT_EQ(ReadBurnedFile(drive), "content");

    drive.InsertBlank("CD-R");
    EXPECT_EQ(run.WaitForStatus(), 0);
    EXPECT_EQ(ReadBurnedFile(drive), "content");
}

TEST(HiddenJobs, ACopyInOneDriveSparesItsSource)
{
    SimulatedDrive drive;
    drive.InsertImage("DVD-RW", MakeImage());
    // A rewritable source with EraseCDRW at 1 is the case in which a job could take the source for
    // the disc to write on. The request for a new disc, with nothing recorded so far, shows that
    // it does not.
    SetSetting("CDRecorder", "EraseCDRW", "1");
    HiddenRun run(drive, {"-copy", drive.Name()});
    ASSERT_THAT(run.ReadErrorLine(), HasSubstr("Please insert a new disc"));
    EXPECT_FALSE(drive.WasAskedToRecord());

    drive.InsertBlank("DVD+R");
    EXPECT_EQ(run.WaitForStatus(), 0);
    EXPECT_EQ(ReadBurnedFile(drive), "content");
    // With a single drive the content has to be kept somewhere while the discs are changed;
    // nothing of it may stay in the caches folder.
    EXPECT_THAT(LDirectoryIterator(GetCachesFolder(), "copy*").Names(), testing::IsEmpty());
}

TEST(HiddenJobs, WhatTheDriveOrTheDiscRefusesFailsTheRun)
{
    const std::string image = MakeImage();
    SimulatedDrive drive;
    // Each call is a run of its own, but all share the drive: the disc and any failure still armed
    // carry over from one call to the next, so the order of the calls matters. The reason has to
    // be in the first line of the errors.
    const auto expectFailure = [&](const LStringList& arguments, const std::string& reason) {
        HiddenRun run(drive, arguments);
        EXPECT_THAT(run.ReadErrorLine(), HasSubstr(reason));
        EXPECT_EQ(run.WaitForStatus(), 1) << reason;
    };
    expectFailure({"-erase"}, "no disc");
    expectFailure({"-isocreate", "out.iso"}, "no disc");

    // A blank DVD+R can neither be erased nor read into an image, but it can be written, so the
    // last two calls on it fail for the missing file and for the armed write error.
    drive.InsertBlank("DVD+R");
    expectFailure({"-erase"}, "must be rewritable");
    expectFailure({"-isocreate", "out.iso"}, "blank");
    expectFailure({"-isowrite", "missing.iso"}, "missing.iso");
    drive.Fail(SimulatedDrive::kWrite, 1, {SenseKey::MediumError, 0x0C, 0});
    expectFailure({"-isowrite", image}, "Error Writing to Disc");

    constexpr uint8_t kBlank = 0xA1;
    drive.InsertImage("DVD-RW", image);
    // This failure is meant for the -erase below. It is still armed there only if neither run in
    // between sends a blank command, so it also shows that -isowrite refuses a full disc without
    // trying to erase it.
    drive.Fail(kBlank, 1, {SenseKey::MediumError, 0x51, 0});
    expectFailure({"-isowrite", image}, "not empty");
    expectFailure({"-copy", "SIM nowhere"}, "SIM nowhere");
    expectFailure({"-erase"}, "Error Erasing the Disc");
    drive.InsertImage("DVD-ROM", image);
    drive.MarkCopyProtected();
    expectFailure({"-copy", drive.Name()}, "copyrighted");
    // Both -isocreate runs above failed, and neither may leave a file behind.
    EXPECT_FALSE(FileExists(TestPath("out.iso")));
}

// Nobody is there to answer, so a hidden run says what it does with more than the disc holds: an image is written all
// the same, a disc is not, unless Overburn is on, and a video disc is not encoded for nothing.
TEST(HiddenJobs, SayWhatTheyDoWithMoreThanTheDiscHolds)
{
    const std::string big = WriteTestFile("big.bin", "");
    // Resizing makes the file 838,860,800 bytes long without writing them, which the messages
    // below give as 800MB.
    std::filesystem::resize_file(big, uint64_t{800} << 20);
    // A temporary folder of the test's own, so that an empty listing after the runs proves that
    // each cleaned up.
    const std::string work = TestPath("work");
    ASSERT_TRUE(CreateFolderRecursive(work));
    SetSetting("Settings", "TempFolder", work);
    // 14,400 seconds are the 4:00:00 of the message. One tiny picture a second and no sound keep
    // the clip quick to make.
    const std::string film =
        MakeClip("film.mp4", {.seconds = 14'400, .size = "64x48", .rate = "1", .withSound = false});
    SimulatedDrive drive("A", "CD-R");
    struct Case {
        LStringList arguments;
        int status;
        std::string said;
    };
    // The first text stops after the 7 because the capacity there comes from the disc in the drive
    // and need not be exactly the 700MB that an image file is measured against.
    const Case cases[] = {
        {{"-type", "datacd", "-file", big}, 1, "The data, 800MB, is more than a CD holds (7"},
        {{"-type", "datacd", "-file", big, "-drive", "out.iso"},
         0,
         "The data, 800MB, is more than a CD holds (700MB); the image is written all the same."},
        {{"-type", "videodvd", "-file", film, "-drive", "film.iso"},
         1,
         "The titles, 4:00:00, are longer than a DVD holds (2:25:50), so nothing was written."},
    };
    for (const Case& given : cases) {
        LStringList arguments = given.arguments;
        arguments.push_back("-burn");
        HiddenRun run(drive, arguments);
        EXPECT_EQ(run.WaitForStatus(), given.status) << given.said;
        const std::string errors = run.ReadErrors();
        EXPECT_THAT(errors, HasSubstr(given.said));
        // A question mark would mean that the run put a question to a user who is not there.
        EXPECT_THAT(errors, Not(HasSubstr("?"))) << given.said;
    }
    EXPECT_FALSE(drive.WasAskedToRecord());
    // The image has to be larger than the file in it, because the file system takes room of its
    // own.
    EXPECT_GT(GetFileSize(TestPath("out.iso")).value_or(0), uint64_t{800} << 20);
    EXPECT_FALSE(FileExists(TestPath("film.iso")));
    EXPECT_THAT(ListTree(work), testing::IsEmpty());

    // This has to follow the check that nothing was recorded, since this run does go on to the
    // disc. Only its announcement is tested, not how the burn ends.
    SetSetting("CDRecorder", "Overburn", "1");
    HiddenRun overburnt(drive, {"-type", "datacd", "-file", big, "-burn"});
    overburnt.WaitForStatus();
    EXPECT_THAT(overburnt.ReadErrors(), HasSubstr("; Overburn is on, so the disc is burned all the same."));
}

TEST(HiddenJobs, AnAudioCopyThatCannotBeExactFailsUnlessASettingAllowsIt)
{
    SimulatedDrive source;
    // A sector of CD sound has 2352 bytes and 75 of them make a second, so the tracks last 5 1/3
    // and 4 seconds; four is the shortest that an audio CD allows.
    source.InsertAudioCd({NoiseBytes(400 * 2352, 1), NoiseBytes(300 * 2352, 2)}, {0, 100});
    SimulatedDrive old("B", "CD-R");
    old.Fail(0x46, 1, {SenseKey::IllegalRequest, 0x20, 0x00});
    // Nobody can answer a question in a hidden run: it says what the copy loses, and why it was refused.
    constexpr std::string_view kLoss = "the pauses between the tracks become two seconds long";
    // The source is the drive that HiddenRun names; the value of -copy is the target.
    HiddenRun refused(source, {"-copy", old.Name()});
    EXPECT_EQ(refused.WaitForStatus(), 1);
    const std::string told = refused.ReadErrors();
    EXPECT_THAT(told, HasSubstr("SIM B cannot write Session-At-Once"));
    EXPECT_THAT(told, HasSubstr(kLoss));
    EXPECT_THAT(told, HasSubstr("AllowInexactAudioCopy"));
    EXPECT_THAT(told, Not(HasSubstr("?")));
    EXPECT_FALSE(old.WasAskedToRecord());

    SetSetting("Settings", "AllowInexactAudioCopy", "1");
    HiddenRun allowed(source, {"-copy", old.Name()});
    EXPECT_EQ(allowed.WaitForStatus(), 0);
    const std::string stated = allowed.ReadErrors();
    EXPECT_THAT(stated, HasSubstr("so the copy is written track by track and is not exact: " + std::string(kLoss)));
    // The first and the last place found are the same, so the loss is told once and not repeated.
    EXPECT_EQ(stated.find(kLoss), stated.rfind(kLoss));
    EXPECT_THAT(stated, Not(HasSubstr("?")));
    EXPECT_THAT(ReadText(old.PathOf("disc.cue")), HasSubstr("TRACK 02 AUDIO"));
}

TEST(HiddenJobs, FailWithAClearErrorWhenNoDescriptorIsLeft)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the checks of a sanitizer need descriptors of their own";
#endif
    SimulatedDrive drive("A", "CD-R");
    const std::string file = WriteTestFile("a.txt", "content");
    for (const std::string_view target : {"drive", "image file"}) {
        LStringList arguments = {"-type", "datacd", "-file", file, "-burn"};
        // This second "-drive" overrides the one from HiddenRun, so the same shortage is met while
        // writing a file instead of a disc.
        if (target == "image file")
            arguments.insert(arguments.end(), {"-drive", "out.iso"});
        HiddenRun run(drive, arguments, 17);
        EXPECT_EQ(run.WaitForStatus(), 1) << target;
        EXPECT_THAT(run.ReadErrors(), HasSubstr("Too many open files")) << target;
    }
    EXPECT_FALSE(drive.WasAskedToRecord());
}

// A drive that says it is still busy for ever holds the job in each of the waits that end a recording, or an erase.
TEST(InterruptedRun, EndsAJobWhateverTheDriveWaitsFor)
{
    constexpr uint8_t kSynchronizeCache = 0x35;
    constexpr uint8_t kCloseTrack = 0x5B;
    constexpr uint8_t kReadDiscInformation = 0x51;
    constexpr uint8_t kBlank = 0xA1;
    // The drive stalls at the nth command with this opcode. With nth at 3, the first two are
    // answered as usual and the third holds the job.
    struct Case {
        std::string_view media;
        LStringList arguments;
        uint8_t opcode;
        int nth;
    };
    const std::string image = MakeImage();
    const std::string tone = MakeTone("a.wav", 1);
    const std::string file = WriteTestFile("a.txt", "content");
    for (const auto& [media, arguments, opcode, nth] : {
             Case{"CD-R", {"-type", "audio", "-file", tone, "-burn"}, kSynchronizeCache, 1},
             Case{"DVD+R", {"-type", "datadvd", "-file", file, "-burn"}, kCloseTrack, 1},
             Case{"DVD+R", {"-type", "datadvd", "-file", file, "-burn"}, kReadDiscInformation, 3},
             Case{"DVD-RW", {"-erase"}, kBlank, 1},
             Case{"CD-RW", {"-erase"}, kBlank, 1},
         }) {
        SimulatedDrive drive;
        // An erase needs a disc with something on it, a recording an empty one.
        if (arguments.front() == "-erase")
            drive.InsertImage(media, image);
        else
            drive.InsertBlank(media);
        drive.Stall(opcode, nth);
        HiddenRun run(drive, arguments);
        // The signal must not come earlier: it would end the job before the wait that the case is
        // about.
        ASSERT_TRUE(WaitUntil([&] { return drive.HasStalled(); })) << int(opcode);
        run.SendSignal(SIGTERM);
        // 128 plus the number of the signal is what a shell reports for a program that a signal
        // ended: 143 for SIGTERM.
        EXPECT_EQ(run.WaitForStatus(), 128 + SIGTERM) << int(opcode);
        const std::string errors = run.ReadErrors();
        EXPECT_THAT(errors, HasSubstr("Ended by SIGTERM - the disc may be unusable")) << int(opcode) << media;
        EXPECT_THAT(errors, Not(HasSubstr("User canceled"))) << int(opcode) << media;
        // Even with the drive still stalled, the program has to unlock it on its way out, or the
        // disc could not be taken out.
        EXPECT_FALSE(drive.IsLocked()) << int(opcode) << media;
    }
}

// Before the first sector is written, the files are read in full: a signal there leaves the disc as it was.
TEST(InterruptedRun, SaysTheDiscWasNotWrittenWhenEndedBeforeWriting)
{
    SimulatedDrive drive("A", "CD-R");
    LStringList arguments = {"-type", "audio"};
    // Three tracks of twenty minutes fit on one disc and take long enough to read that the signal
    // arrives before writing starts.
    for (const char* name : {"tracks/a.flac", "tracks/b.flac", "tracks/c.flac"})
        arguments.insert(arguments.end(), {"-file", MakeTone(name, 20 * 60)});
    arguments.push_back("-burn");
    HiddenRun run(drive, arguments);
    // The job holds the drive from its first step.
    ASSERT_TRUE(WaitUntil([&] { return drive.IsLocked(); }));
    run.SendSignal(SIGTERM);
    EXPECT_EQ(run.WaitForStatus(), 128 + SIGTERM);
    EXPECT_THAT(run.ReadErrors(), HasSubstr("Ended by SIGTERM - the disc was not written to"));
    EXPECT_FALSE(drive.WasAskedToRecord());
}

// A file that is decoded as it is burned stops being read when the signal comes; that is the signal's doing, not the
// file's.
TEST(InterruptedRun, NamesTheSignalWhileADecodedTrackIsWritten)
{
    struct Case {
        std::string_view file;
        int signal;
    };
    for (const auto& [file, signal] :
         {Case{"a.mp3", SIGTERM}, Case{"a.ogg", SIGINT}, Case{"a.m4a", SIGHUP}, Case{"a.opus", SIGTERM}}) {
        SimulatedDrive drive("A", "CD-R");
        HiddenRun run(drive, {"-type", "audio", "-file", MakeTone(file, 10 * 60), "-burn"});
        // Recording has begun by now, so the disc counts as possibly unusable, unlike in the test
        // before.
        ASSERT_TRUE(WaitUntil([&] { return drive.WasAskedToRecord(); })) << file;
        run.SendSignal(signal);
        EXPECT_EQ(run.WaitForStatus(), 128 + signal) << file;
        const std::string errors = run.ReadErrors();
        EXPECT_THAT(errors, HasSubstr(DescribeInterruption(signal) + " - the disc may be unusable")) << file;
        EXPECT_THAT(errors, Not(HasSubstr("cannot be read"))) << file;
    }
}

TEST(KilledRun, LeavesTheEarlierImage)
{
    const SimulatedDrive drive;
    const std::string image = WriteTestFile("images/out.iso", "earlier");
    const std::string source = WriteTestFile("huge", "");
    // Four billion bytes, none of them written here, keep the program busy long enough to be
    // caught with its output open.
    std::filesystem::resize_file(source, 4'000'000'000);
    HiddenRun run(drive, {"-type", "udfdvd", "-drive", image, "-file", source, "-burn"});
    ASSERT_TRUE(WaitUntil([&] { return run.HasFileOpenIn(TestPath("images")); }));
    run.Kill();
    EXPECT_EQ(ReadText(image), "earlier");
    // A killed program cannot clean up after itself. So the unfinished image may have neither
    // replaced the earlier one nor taken a name of its own in the folder.
    EXPECT_THAT(ListTree(TestPath("images")), testing::ElementsAre("out.iso"));
}

TEST(KilledRun, LosesItsTemporaryFoldersAtTheNextStart)
{
    // This folder is named like a temporary one but belongs to the user, and the next one is held
    // by this living process. Both are in the list taken before the runs, and the cleanup must
    // spare them.
    WriteTestFile("chosen/video-abc123/users own", "");
    const TemporaryFolder inUse(TestPath("chosen"), "video");
    const LStringList before = LDirectoryIterator(TestPath("chosen")).Names();
    SetSetting("Settings", "TempFolder", TestPath("chosen"));
    const auto inCaches = [] { return LDirectoryIterator(GetCachesFolder(), "*temp*").Names(); };

    SimulatedDrive drive("A", "CD-R");
    // Held at its first write, the program still has its temporary files when it is killed; the
    // two checks after the kill make sure that there is something to clean up.
    drive.Stall(SimulatedDrive::kWrite, 1);
    const std::string project = WriteTestFile(
        "p.tvp",
        FormatString(R"(<TolvaneProject type="25"><TrackList><Audiotrack file="%s"/></TrackList></TolvaneProject>)",
                     MakeTone("a.wav", 1)));
    HiddenRun run(drive, {"-normalize", "90", "-burn", "-load", project});
    ASSERT_TRUE(WaitUntil([&] { return drive.HasStalled(); }));
    run.Kill();
    EXPECT_NE(LDirectoryIterator(TestPath("chosen")).Names(), before);
    EXPECT_THAT(inCaches(), testing::Not(testing::IsEmpty()));

    HiddenRun next(drive, {});
    // Reading a line waits until the program writes or ends, so an empty one here means that the
    // cleanup goes without a complaint.
    EXPECT_EQ(next.ReadErrorLine(), "");
    EXPECT_EQ(next.WaitForStatus(), 0);
    EXPECT_EQ(LDirectoryIterator(TestPath("chosen")).Names(), before);
    EXPECT_THAT(inCaches(), testing::IsEmpty());
}

} // namespace
} // namespace tolvane::test
