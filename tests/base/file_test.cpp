/*
 * Tests files, folders, settings and XML on a real file system, including what happens when a
 * write is cut short by a limit, a full disk or SIGKILL. The usual pattern is to write a file,
 * disturb it or the process, and then compare the bytes and the folder listing that remain.
 * Whatever could hang, exhaust memory or die is run in a child process, so that its failure is a
 * failed expectation and not the end of the test program. Settings are read back through the same
 * calls that programs use, and also as the text of their file.
 */
#include "base/encoding.h"
#include "base/file.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/format.h"
#include "base/interim_files.h"
#include "base/path.h"
#include "base/settings.h"
#include "base/settings_file.h"
#include "base/shared_settings.h"
#include "base/xml.h"
#include "tests/support/files.h"
#include "tests/support/limited_run.h"
#include "tests/support/needs_root.h"
#include "tests/support/small_disk.h"
#include "tests/support/tools.h"

#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolvane::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

TEST(Files, WhatIsWrittenInPiecesIsReadInPieces)
{
    LByteBuffer expected = NoiseBytes(300'000);
    FileWriter out(TestPath("file"));
    // The pieces grow threefold: 1, 3, 9 and so on. Twelve of them make 265,720 bytes, and the
    // thirteenth is cut from 531,441 to the 34,280 that are left.
    for (size_t at = 0, size = 1; at < expected.size(); at += size, size *= 3)
        out.Write(ByteSpan(expected).subspan(at, std::min(size, expected.size() - at)));
    expected[5] = 'x';
    // This goes back over a byte already written, and the closed file must keep its full length.
    out.WriteAt(5, AsBytes("x"));
    ASSERT_TRUE(out.Close());

    LBufferedFileReader in(TestPath("file"));
    // The reads jump forwards, cross 16,384, take a long stretch and then go back to the start, so
    // the reader cannot rely on rising offsets.
    for (const auto& [at, size] : {std::pair{0, 10}, {16'380, 10}, {16'000, 100'000}, {3, 4}})
        EXPECT_EQ(in.ReadBytesAt(at, size), LByteBuffer(&expected[at], &expected[at + size]));
    // Offset plus size would wrap round to 299,989 here; the read has to stop at the end of the
    // file, 10 bytes on.
    EXPECT_EQ(in.ReadBytesAt(299'990, UINT64_MAX).size(), 10U);
}

// Every line, whatever ends it and whatever the encoding, as the whole file read at once gives them; a line longer
// than any that is taken is passed over, whatever its length, and reading goes on after it.
TEST(Files, LinesComeOneAtATimeAsTheWholeTextHasThem)
{
    using enum LTextLineReader::Line;
    const std::string longLine(300'000, 'l');
    const std::string wide = std::string(70'000, 'w') + "\xF0\x9F\x8E\xB5"; // a pair of UTF-16 across blocks
    // Gives the text as UTF-16 with its byte order mark, each unit split into two bytes in the
    // order asked for.
    const auto utf16 = [](std::string_view text, std::endian order) {
        std::string bytes = order == std::endian::little ? "\xFF\xFE" : "\xFE\xFF";
        for (const char16_t unit : Utf8ToUtf16(text)) {
            const char low = char(unit & 0xFF), high = char(unit >> 8);
            bytes += order == std::endian::little ? std::string{low, high} : std::string{high, low};
        }
        return bytes;
    };
    // The text mixes the three line ends, has one empty line, one line over the limit of 100,000
    // and one of 70,004 bytes under it. In UTF-16 that last one takes 140,004 bytes and is still
    // taken, so the limit does not count the bytes of the file.
    const std::string text = "one\r\ntwo\rthree\n\nü\n" + longLine + "\r\n" + wide + "\nlast";
    const std::pair<std::string, std::string> files[] = {
        {"plain", text},
        {"marked", "\xEF\xBB\xBF" + text},
        {"little", utf16(text, std::endian::little)},
        {"big", utf16(text, std::endian::big)},
        {"ended", text + "\r"},
    };
    // The file named "ended" closes with a line end and must give the same eight lines, with no
    // empty one after them.
    for (const auto& [name, content] : files) {
        SCOPED_TRACE(name);
        LTextLineReader reader(WriteTestFile(name, content), 100'000);
        std::vector<std::pair<LTextLineReader::Line, std::string>> lines;
        std::string line;
        // A line that is too long is noted by its kind alone; whatever the reader left in the
        // string is not compared.
        for (LTextLineReader::Line read; (read = reader.ReadLine(line)) != End; line.clear())
            lines.emplace_back(read, read == Taken ? line : "");
        EXPECT_EQ(lines, (std::vector<std::pair<LTextLineReader::Line, std::string>>{{Taken, "one"},
                                                                                     {Taken, "two"},
                                                                                     {Taken, "three"},
                                                                                     {Taken, ""},
                                                                                     {Taken, "ü"},
                                                                                     {TooLong, ""},
                                                                                     {Taken, wide},
                                                                                     {Taken, "last"}}));
        EXPECT_EQ(reader.Error(), 0);
    }
    LTextLineReader missing(TestPath("missing"));
    std::string line;
    // End comes both at the end of a file and when it could not be opened; only Error tells the
    // two apart.
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.ReadLine(line), End);
    EXPECT_EQ(missing.Error(), ENOENT);
}

TEST(Files, APipeIsRefusedWithoutWaiting)
{
    // Opening a pipe for reading normally waits until someone opens it for writing, and nobody
    // does here.
    RunTool({"mkfifo", "pipe"});
    EXPECT_FALSE(ReadWholeFile(TestPath("pipe")));
}

TEST(Files, OnlyARegularFileIsOpenedAndTheRefusalSaysWhy)
{
    RunTool({"mkfifo", TestPath("pipe")});
    RunTool({"ln", "-s", "pipe", TestPath("link to a pipe")});
    // A link is judged by what it points to. Pipes and devices are reported as ESPIPE, folders as
    // EISDIR, and DescribeOpenError turns these into the reasons expected here.
    const struct {
        std::string path;
        int error;
        std::string_view reason;
    } cases[] = {
        {WriteTestFile("file", "text"), 0, ""},
        {TestPath("pipe"), ESPIPE, "is not a regular file"},
        {TestPath("link to a pipe"), ESPIPE, "is not a regular file"},
        {"/dev/null", ESPIPE, "is not a regular file"},
        {TestPath(""), EISDIR, "is a folder"},
        {TestPath("missing"), ENOENT, "No such file"},
    };
    for (const auto& [path, error, reason] : cases) {
        // Cleared so that an error left by the case before cannot pass for this one's.
        errno = 0;
        const Descriptor file = OpenRegularFile(path);
        EXPECT_EQ(bool(file), error == 0) << path;
        if (error != 0) {
            EXPECT_EQ(errno, error) << path;
            EXPECT_THAT(DescribeOpenError(errno), HasSubstr(reason)) << path;
        }
    }
}

TEST(Files, AReplacementIsWholeOrAbsent)
{
    const std::string path = WriteTestFile("file", "earlier");
    {
        // The write fails halfway, at 1,000 of 2,000 bytes; the limit ends with this block.
        const FileSizeLimit fullDisk(1000);
        EXPECT_FALSE(WriteWholeFile(path, NoiseBytes(2000)));
    }
    const auto killWhileWriting = [&] {
        FileWriter out(path, FileWriter::Mode::Replace);
        out.Write(NoiseBytes(200'000));
        raise(SIGKILL);
    };
    // The function runs in a child process, which dies with its replacement half written and never
    // closed.
    EXPECT_EXIT(killWhileWriting(), testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(ReadText(path), "earlier");

    RunTool({"chmod", "640", "file"});
    RunTool({"ln", "-s", "file", "link"});
    // Writing through the link replaces the file that it points to: the link stays a link and the
    // file keeps its mode, 640.
    EXPECT_TRUE(WriteWholeFile(TestPath("link"), "later"));
    EXPECT_EQ(ReadText(path), "later");
    EXPECT_EQ(RunTool({"stat", "-c%a", "file"}), "640\n");
    // Neither the failed write nor the killed one has left a file behind.
    EXPECT_THAT(ListTree(TestPath()), ElementsAre("file", "link"));
}

// A child in the middle of replacing the file, under a name beside it; it writes until it is killed.
pid_t StartReplacing(const std::string& path)
{
    // The pipe holds the caller back until the child has written and flushed, so the interim file
    // exists on return. The caller has to end the child with Kill.
    int ready[2] = {};
    EXPECT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        // Makes the writer use a file with a name, which stays behind when its process is killed.
        RefuseNamelessFiles();
        FileWriter out(path, FileWriter::Mode::Replace);
        if (!out.Write(NoiseBytes(200'000)) || !out.Flush() || write(ready[1], "!", 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char signal = 0;
    EXPECT_EQ(read(ready[0], &signal, 1), 1);
    close(ready[0]);
    return child;
}

// The wait matters as much as the signal: until it is reaped, a killed child still occupies its
// process id and could look like a running writer.
void Kill(pid_t child)
{
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

// The dash after the process id keeps 12 from matching the file of 123. The result is empty if
// that writer has no such file.
std::string InterimNameOf(pid_t writer)
{
    for (const std::string& name : ListTree(TestPath()))
        if (name.starts_with(FormatString(".part-%d-", writer)))
            return name;
    return {};
}

// Two writers replace the same file at once, and only one is killed before the cleanup. The
// cleanup has to tell a dead writer's file from a living one's, and both from a user's file that
// merely has a similar name.
TEST(Files, AStartRemovesWhatAKilledWriterLeftAndNothingElse)
{
    const std::string path = WriteTestFile("file", "earlier");
    WriteTestFile(".part-1-1", "the user's, named as ours are");
    WriteTestFile("other", "the user's, put in place of ours");

    const pid_t killed = StartReplacing(path);
    const pid_t running = StartReplacing(path);
    const std::string runningName = InterimNameOf(running);
    ASSERT_FALSE(InterimNameOf(killed).empty());
    ASSERT_FALSE(runningName.empty());

    Kill(killed);
    RemoveStaleInterimFiles();
    EXPECT_THAT(ListTree(TestPath()), ElementsAre(".part-1-1", runningName, "file", "other"));

    // Once its writer is gone, a name that holds another file is not ours to remove.
    Kill(running);
    // The user's file now bears the name that the dead writer had recorded, so the name alone does
    // not justify removing it.
    ASSERT_EQ(rename(TestPath("other").c_str(), TestPath(runningName).c_str()), 0);
    RemoveStaleInterimFiles();
    EXPECT_THAT(ListTree(TestPath()), ElementsAre(".part-1-1", runningName, "file"));
    EXPECT_EQ(ReadText(path), "earlier");
    EXPECT_EQ(ReadText(TestPath(runningName)), "the user's, put in place of ours");
    // The records are gone although one of the files was left where it is.
    EXPECT_THAT(ListTree(GetStateFolder()), ElementsAre("tolvane/", "tolvane/interim-files/"));

    // A write that ends removes its record with its name.
    const pid_t finishing = fork();
    if (finishing == 0) {
        RefuseNamelessFiles();
        // The child reports through its exit status, since an expectation that failed there would
        // not reach the parent.
        _exit(WriteWholeFile(path, "later") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(finishing, &status, 0), finishing);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadText(path), "later");
    EXPECT_THAT(ListTree(GetStateFolder()), ElementsAre("tolvane/", "tolvane/interim-files/"));
}

TEST(Folders, AreCopiedAndDeletedWithoutFollowingLinks)
{
    WriteTestFile("outside/keep", "kept");
    WriteTestFile("a/b/file", NoiseBytes(3'000'000));
    // The link leads out of the tree. Followed while copying, it would become a folder; followed
    // while deleting, it would take "outside/keep" with it.
    RunTool({"ln", "-s", "../outside", "a/link"});

    ASSERT_TRUE(CopyFolderTree(TestPath("a"), TestPath("copy")));
    RunTool({"diff", "-r", "--no-dereference", "a", "copy"});
    // A folder cannot be copied into itself, as the copy would become part of what is still to be
    // copied.
    EXPECT_FALSE(CopyFolderTree(TestPath("a"), TestPath("a/b")));

    EXPECT_TRUE(DeleteFolderTree(TestPath("a")) && DeleteFolderTree(TestPath("copy")));
    EXPECT_THAT(ListTree(TestPath()), ElementsAre("outside/", "outside/keep"));
}

TEST(Folders, FollowTheUsersOwnNames)
{
    // Music has an entry, whose $HOME is replaced by the home folder; movies have none and get the
    // default, "Videos".
    WriteTestFile(GetConfigFolder() + "/user-dirs.dirs", "# comment\nXDG_MUSIC_DIR=\"$HOME/Meine Musik\"\n");
    EXPECT_EQ(GetMusicFolder(), GetHomeFolder() + "/Meine Musik");
    EXPECT_EQ(GetMoviesFolder(), GetHomeFolder() + "/Videos");
}

TEST(Settings, KeepAnyTextAndSeeEditsOfTheFile)
{
    // The text holds what gives an INI file its structure: a leading space, an equals sign, a line
    // break, a section header, a backslash and a carriage return. It serves as section, name and
    // value at once.
    const std::string awkward = " a=b\n[Other]\\x41\r";
    SetSetting(awkward, awkward, awkward);
    SetSettings("Section", {{"Name", "1"}, {"__Name", "2"}});
    DeleteSetting("Section", "Name");

    const std::string path = GetConfigFolder() + "/com.qorsoftware.tolvane/settings.ini";
    // The file is changed behind the back of the settings, and the next reading must notice.
    WriteTestFile(path, ReadText(path) + "[Edited]\nNumber=42\nEmpty=\nWord=two\nHuge=99999999999999999999\n"
                                         "Negative=-3\n");
    EXPECT_EQ(GetSetting(awkward, awkward), awkward);
    EXPECT_EQ(GetSettingInt("Edited", "Number", 7), 42);
    // Text that is no number, or empty, gives the caller's default, while a number too large is
    // clamped to the largest int.
    EXPECT_EQ(GetSettingInt("Edited", "Empty", 7), 7);
    EXPECT_EQ(GetSettingInt("Edited", "Word", 7), 7);
    EXPECT_EQ(GetSettingInt64("Edited", "Word", 7), 7);
    EXPECT_EQ(GetSettingInt("Edited", "Huge", 7), std::numeric_limits<int>::max());
    EXPECT_EQ(GetSettingInt("Edited", "Negative", 7), -3);
    // After Name is deleted, no __Name is left either, although SetSettings was given one.
    EXPECT_FALSE(SettingExists("Section", "__Name"));
}

TEST(Settings, TwoProcessesLoseNothing)
{
    constexpr int kCount = 100;
    // Parent and child run the same loop from here, each under names of its own. A process that
    // wrote back a stale copy of the file would wipe out entries of the other.
    const pid_t child = fork();
    for (int i = 0; i < kCount; ++i) {
        SetSettingInt(child == 0 ? "Tree/child" : "Tree/Parent", IntToString(i), i);
        WriteSharedSetting("Section", FormatString("%s%d", child == 0 ? "c" : "p", i % 10), "yes");
    }
    // The child leaves before the expectations, which only the parent may judge once both have
    // finished.
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);

    const LSettingsKey tree("Tree");
    // The order ignores case; by bytes, "Parent" would come first.
    ASSERT_THAT(tree.GetSubKeyNames(), ElementsAre("child", "Parent"));
    EXPECT_EQ(tree.SubKey("child").GetValueNames().size(), kCount);
    EXPECT_EQ(tree.SubKey("Parent").GetValueNames().size(), kCount);
    EXPECT_EQ(ReadSharedSetting("Section", "c9") + ReadSharedSetting("Section", "p9"), "yesyes");
}

// What changed since the journal began is put back, values that were added, changed or deleted alike, while what
// another process wrote meanwhile under another name stays.
TEST(Settings, AJournalPutsBackWhatChangedAndKeepsWhatOthersWrote)
{
    SetSettings("Burn", {{"Copies", "1"}, {"Drive", "2"}});
    const std::string path = GetConfigFolder() + "/com.qorsoftware.tolvane/settings.ini";
    const std::string before = ReadText(path);
    {
        SettingsJournal journal;
        SetSettings("Burn", {{"Copies", "3"}, {"SAO", "1"}});
        DeleteSetting("Burn", "Drive");
        // Copies changes twice, from 1 to 3 to 4, and must return to 1, not to 3.
        SetSetting("Burn", "Copies", "4");
        EXPECT_TRUE(journal.PutBack());
        // Copies is 1 again, Drive is back and SAO is gone, down to the same bytes.
        EXPECT_EQ(ReadText(path), before);

        // The journal keeps working after it has put things back. This change is its own to undo,
        // while the section added straight to the file is another's and stays.
        SetSetting("New", "Name", "value");
        WriteTestFile(path, ReadText(path) + "[Other]\nName=theirs\n");
        EXPECT_TRUE(journal.PutBack());
    }
    EXPECT_EQ(GetSetting("Other", "Name"), "theirs");
    EXPECT_FALSE(SettingExists("New", "Name"));
    SetSetting("After", "Name", "kept"); // with no journal, nothing is noted
    EXPECT_EQ(GetSetting("After", "Name"), "kept");
}

// Keeps what the settings have to tell while it lives.
class SettingsProblems {
public:
    SettingsProblems()
    {
        SetSettingsProblemReporter([this](std::string_view text) { texts.emplace_back(text); });
    }
    // The reporter holds a pointer to this object, so it is withdrawn before the object is gone.
    ~SettingsProblems() { SetSettingsProblemReporter({}); }

    LStringList texts;
};

// A file that is too large to be ours, or holds what ours never do, would cost every start its reading, and be
// written back larger.
TEST(Settings, AFileThatCannotBeOursIsSetAsideAndSaidAndTheDefaultsHold)
{
    const std::string path = GetConfigFolder() + "/com.qorsoftware.tolvane/settings.ini";
    std::string tooLarge;
    // Adds whole, valid sections until the bound is passed, so that size is the only reason to
    // refuse the file.
    while (tooLarge.size() <= SettingsFile::kMostBytes)
        tooLarge += "[Section]\nName=value\n";
    const struct {
        std::string_view what;
        std::string bytes;
        std::string_view reason;
    } cases[] = {
        {"noise", std::string(AsText(NoiseBytes(100'000))), "it is damaged"},
        {"too large", tooLarge, "it is larger than 4 MiB"},
    };
    for (const auto& [what, bytes, reason] : cases) {
        WriteTestFile(path, bytes);
        // The first reading, in a process of its own, is held to a time and a memory.
        EXPECT_TRUE(PassesWithinLimits([&] {
            SettingsProblems problems;
            return GetSetting("Section", "Name", "default") == "default" && problems.texts.size() == 1 &&
                   problems.texts[0].find(path) != std::string::npos &&
                   problems.texts[0].find(reason) != std::string::npos;
        })) << what;
        // The file was moved aside with its bytes unchanged.
        EXPECT_EQ(ReadText(path + ".damaged"), bytes) << what;

        // The child has already set the file aside, so this process finds none: it starts from the
        // defaults and has nothing to report.
        SettingsProblems problems;
        EXPECT_EQ(GetSetting("Section", "Name", "default"), "default") << what;
        EXPECT_TRUE(SetSetting("Section", "Name", "new")) << what;
        EXPECT_EQ(ReadText(path), "[Section]\nName=new\n") << what;
        EXPECT_THAT(problems.texts, IsEmpty()) << what;
    }
}

// A settings file that is a pipe, a folder or a device is no file of ours either: written through, a device would
// swallow every change with nothing said, and a pipe would fail them all.
TEST(Settings, ASettingsFileThatIsNoRegularFileIsSetAsideAndTheChangesAreKept)
{
    const std::string path = GetConfigFolder() + "/com.qorsoftware.tolvane/settings.ini";
    // The functions below create only the last part of the path, so its folder must exist first.
    ASSERT_TRUE(CreateFolderRecursive(GetFolderPath(path)));
    const struct {
        std::string_view what;
        std::function<int()> make;
        std::string_view reason;
    } cases[] = {
        {"a pipe", [&] { return mkfifo(path.c_str(), 0600); }, "it is not a regular file"},
        {"a folder", [&] { return mkdir(path.c_str(), 0700); }, "it is a folder"},
        {"a link to a device", [&] { return symlink("/dev/zero", path.c_str()); }, "it is not a regular file"},
    };
    for (const auto& [what, make, reason] : cases) {
        SCOPED_TRACE(what);
        // Both names must be free, as creating a pipe, a folder or a link fails where something
        // exists. A link is removed without touching the device behind it.
        std::filesystem::remove_all(path);
        std::filesystem::remove_all(path + ".damaged");
        ASSERT_EQ(make(), 0);
        // Run under limits because a pipe could block the reading, and /dev/zero never comes to an
        // end.
        EXPECT_TRUE(PassesWithinLimits([&] {
            SettingsProblems problems;
            return SetSetting("Section", "Name", "kept") && GetSetting("Section", "Name") == "kept" &&
                   problems.texts.size() == 1 && problems.texts[0].find(path) != std::string::npos &&
                   problems.texts[0].find(reason) != std::string::npos;
        }));
        EXPECT_EQ(ReadText(path), "[Section]\nName=kept\n");
        // Asks about the name itself and does not follow the link to the device.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path + ".damaged")));
    }
}

// A file as large as a settings file may be is read; a change that would make it larger is not written, since the
// next start would set the whole file aside.
TEST(Settings, AChangeThatWouldPassTheBoundIsSaidAndHeldAndTheFileStaysReadable)
{
    const std::string path = GetConfigFolder() + "/com.qorsoftware.tolvane/settings.ini";
    std::string full = "[Section]\nKept=yes\n[Padding]\n";
    // Lines of 29 bytes are added until at most 64 bytes are left, which leaves at least 36.
    for (int i = 0; full.size() + 64 < SettingsFile::kMostBytes; ++i)
        full += FormatString("Name%07d=%s\n", i, std::string(16, 'v'));
    // "Last=" and the line break take 6 bytes and the value the rest, 30 to 58 of them, so the
    // file ends exactly at the bound.
    full += "Last=" + std::string(SettingsFile::kMostBytes - full.size() - 6, 'v') + "\n";
    ASSERT_EQ(full.size(), SettingsFile::kMostBytes);
    WriteTestFile(path, full);

    EXPECT_TRUE(PassesWithinLimits([&] {
        SettingsProblems problems;
        // The refused value still holds in the running process, although the call returned false
        // and the file did not change.
        return GetSetting("Section", "Kept") == "yes" && !SetSetting("Section", "New", "value") &&
               GetSetting("Section", "New") == "value" && problems.texts.size() == 1 &&
               problems.texts[0].find("larger than 4 MiB") != std::string::npos;
    }));
    EXPECT_EQ(ReadText(path), full);
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
}

TEST(Settings, AChangeThatCannotBeKeptIsSaidOnceWithItsReasonAndHoldsMeanwhile)
{
    TOLVANE_NEEDS_ROOT("mounting a small disk");
    const std::string folder = GetConfigFolder() + "/com.qorsoftware.tolvane";
    ASSERT_TRUE(CreateFolderRecursive(folder));
    const SmallDisk disk(folder, "64k");
    // Of 65,536 bytes at most 25,536 are now free, too few for the 30,000 of the value below.
    ASSERT_TRUE(WriteWholeFile(folder + "/filler", std::string(40'000, 'x')));
    const std::string large(30'000, 'x');

    SettingsProblems problems;
    EXPECT_FALSE(SetSetting("Section", "Large", large));
    // This value is tiny but fails as well, because the large one is still waiting to be written
    // with it. The reason is not reported a second time.
    EXPECT_FALSE(SetSetting("Section", "Other", "1"));
    EXPECT_TRUE(GetSetting("Section", "Large") == large);
    EXPECT_THAT(problems.texts,
                ElementsAre(AllOf(HasSubstr(folder + "/settings.ini"), HasSubstr(SystemErrorText(ENOSPC)))));
}

TEST(Settings, ASharedValueThatCannotBeKeptIsSaidOnceWithItsReason)
{
    TOLVANE_NEEDS_ROOT("mounting a small disk");
    const std::string folder = GetSharedFolder();
    const SmallDisk disk(folder, "64k");
    ASSERT_TRUE(WriteWholeFile(folder + "/filler", std::string(40'000, 'x')));
    const std::string large(30'000, 'x');

    SettingsProblems problems;
    EXPECT_FALSE(WriteSharedSetting("Section", "Large", large));
    EXPECT_FALSE(WriteSharedSetting("Section", "Other", large));
    // Two values under different names failed, yet there is one text, with the path and the
    // system's reason.
    EXPECT_THAT(problems.texts,
                ElementsAre(AllOf(HasSubstr(folder + "/SharedSettings.xml"), HasSubstr(SystemErrorText(ENOSPC)))));
}

TEST(Xml, AnyFileNameComesBackAndOthersCanReadTheDocument)
{
    const std::string name = " a&b<\"c\">\t\r\n\x01 caf\xE9 \U0010FE41 \uFFFF ";
    LXmlNode root{"Root"};
    root.AddChild("File", name).SetAttribute("path", name);
    root.AddChild("Empty");

    const std::string document = root.WriteDocument();
    // An independent parser has to accept the document, so the escaping must be well formed and
    // not merely understood by LXmlNode.
    RunTool(
        {"python3", "-c", "import sys, xml.dom.minidom as x; x.parse(sys.argv[1])", WriteTestFile("a.xml", document)});
    const std::optional<LXmlNode> read = LXmlNode::Parse(document).root;
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetChildText("File"), name);
    EXPECT_EQ(read->FindChild("File")->GetAttribute("path"), name);
    // Reading and writing again changes nothing, so documents do not grow with each round.
    EXPECT_EQ(read->WriteDocument(), document);
}

TEST(Xml, RefusesWhatIsMalformedOrHostile)
{
    // Lines and columns count from 1: in the second line the closing tag starts at column 6, and
    // its name at column 8.
    EXPECT_EQ(LXmlNode::Parse("<a>\n  <b></a>").error, "Ln 2, Col 8: mismatched tag");
    EXPECT_THAT(LXmlNode::Parse("").error, HasSubstr("no element"));
    // A million elements open inside one another; the depth must be refused before it can use up
    // the stack.
    EXPECT_THAT(LXmlNode::Parse(ReplaceAll(std::string(1'000'000, '.'), ".", "<a>")).error, HasSubstr("nested"));
    // Entities that refer to one another can grow enormously when expanded, so declaring them is
    // enough to be refused.
    EXPECT_THAT(LXmlNode::Parse("<!DOCTYPE a [<!ENTITY x 'xx'><!ENTITY y '&x;&x;'>]><a>&y;</a>").error,
                HasSubstr("entity"));
}

// Children past a limit are read over whole, with what they hold, and only counted; writing keeps their number.
TEST(Xml, KeepsNoMoreChildrenOfANameThanALimitAllows)
{
    const XmlChildLimit limits[] = {{.name = "b", .most = 1}};
    // The root has three b elements, of which one is kept. The c inside the second b goes with it
    // and is not counted, and the b elements of the other c have a count of their own.
    const std::optional<LXmlNode> read =
        LXmlNode::Parse("<a><b>kept</b><b><c>gone<b/></c></b>text<c><b/><b/></c><b/></a>", {.limits = limits}).root;
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text, "text");
    EXPECT_EQ(read->Children("b").size(), 1);
    EXPECT_EQ(read->CountChildren("b"), 3);
    EXPECT_EQ(read->GetChildText("b"), "kept");
    EXPECT_EQ(read->FindChild("c")->CountChildren("b"), 2) << "counted in each parent of its own";
    EXPECT_EQ(read->CountChildren("c"), 1);

    // Read without limits, the written document shows three b elements: the kept one and an empty
    // one for each of the two omitted.
    const std::optional<LXmlNode> again = LXmlNode::Parse(read->Write()).root;
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Children("b").size(), 3);
    EXPECT_EQ(LXmlNode::Parse(read->Write(), {.limits = limits}).root->CountChildren("b"), 3);
}

// A reader that names what it uses keeps nothing else, so that no flood of other elements costs it memory; and those
// past a limit come back no longer than they were written.
TEST(Xml, KeepsOnlyTheNamedElementsWhenAskedToAndWritesTheOmittedAsShortAsTheyCame)
{
    const XmlChildLimit limits[] = {{.name = "b", .most = 1}, {.name = "c", .most = SIZE_MAX}};
    const XmlKeep named{.limits = limits, .onlyLimited = true};
    // The first z goes with the b that it holds, so the root counts two: the kept one and the
    // last. In c, y is dropped as unnamed while b is kept under c's own limit.
    const std::optional<LXmlNode> read =
        LXmlNode::Parse("<a><z><b/></z><b>kept</b><c><y>gone</y><b/></c><b/><z/></a>", named).root;
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Write(-1), "<a><b>kept</b>\n<c><b/></c>\n<b/></a>\n");
    EXPECT_EQ(read->CountChildren("z"), 0) << "what no limit names is not even counted";
    EXPECT_EQ(read->CountChildren("b"), 2);

    std::string many = "<a>";
    for (int each = 0; each < 1000; ++each)
        many += "<b/>";
    many += "</a>";
    const std::optional<LXmlNode> omitted = LXmlNode::Parse(many, {.limits = limits}).root;
    ASSERT_TRUE(omitted);
    EXPECT_LE(omitted->Write().size(), many.size() + 10) << "but for the layout of a line or two";
    // One element is kept and 999 are only counted, but the written form still gives back all
    // 1,000.
    EXPECT_EQ(LXmlNode::Parse(omitted->Write()).root->CountChildren("b"), 1000);

    // Some 190 bytes a node would take 800 MB for this; read over, it takes nothing.
    const std::string flood = "<a><b>kept</b>" + ReplaceAll(std::string(4'000'000, '.'), ".", "<z/>") + "</a>";
    EXPECT_TRUE(PassesWithinLimits([&] {
        const std::optional<LXmlNode> root = LXmlNode::Parse(flood, named).root;
        // The single child is the b; none of the four million z elements leaves a trace.
        return root && root->children.size() == 1 && root->GetChildText("b") == "kept";
    }));
}

// Every element is kept, yet one that has nothing but its name takes little more than a hundred bytes.
TEST(Xml, KeepsAFloodOfEmptyElementsInAFewTimesItsBytes)
{
    // The last element carries an attribute and a text, so the small form used for bare elements
    // must not lose them where they exist.
    const std::string flood = "<a>" + ReplaceAll(std::string(4'500'000, '.'), ".", "<z/>") + "<b x=\"1\">c</b></a>";
    EXPECT_TRUE(PassesWithinLimits([&] {
        const std::optional<LXmlNode> root = LXmlNode::Parse(flood).root;
        return root && root->children.size() == 4'500'001 && root->FindChild("b")->GetAttribute("x") == "1";
    }));
}

// What a reader keeps, it keeps in little more than the few pointers of an element: a document of a great many small
// elements takes memory of a few times its size, and the names that it repeats are held once.
TEST(Xml, HoldsTheElementsThatItKeepsInAFewTimesTheirBytes)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's allocator keeps its own count";
#endif
    const XmlChildLimit limits[] = {{.name = "text", .most = SIZE_MAX}, {.name = "File", .most = SIZE_MAX}};
    const XmlKeep named{.limits = limits, .onlyLimited = true};
    // Adds the bytes in use on the heap to those in blocks mapped on their own, since large
    // allocations are counted only there.
    const auto heldBytes = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    for (const std::string_view element : {"<text/>", "<File>a</File>", "<File name=\"n\">/a/b/c.mp4</File>"}) {
        SCOPED_TRACE(element);
        constexpr size_t kCount = 500'000;
        const std::string document = "<a>" + ReplaceAll(std::string(kCount, '.'), ".", element) + "</a>";
        // Measured after the document is built, so its own bytes are in both readings and cancel
        // out.
        const size_t before = heldBytes();
        // Only the root is kept; the rest of the parse result is freed with this statement and
        // does not count as held.
        std::optional<LXmlNode> root = LXmlNode::Parse(document, named).root;
        const size_t held = heldBytes() - before;
        ASSERT_TRUE(root);
        EXPECT_EQ(root->children.size(), kCount);
        EXPECT_EQ(root->children.back().GetAttribute("name"), element.size() > 20 ? "n" : "");
        // The allowance is four times the element's text but at least 48 bytes: 48 for the first,
        // of 7 bytes, 56 for the second, of 14, and 128 for the third, of 32.
        EXPECT_LE(held / kCount, std::max<size_t>(48, 4 * element.size())) << held / kCount << " bytes an element";
    }
}

// The parser holds every name that it meets while it reads: a document that names far more kinds of elements or
// attributes than any of ours is refused before they cost memory of many times its size.
TEST(Xml, RefusesADocumentOfEverNewNames)
{
    std::string attributes = "<a";
    std::string elements = "<a>";
    for (int each = 0; each < 1'000'000; ++each) {
        attributes += FormatString(" name%d=\"\"", each);
        elements += FormatString("<name%d/>", each);
    }
    attributes += "/>";
    elements += "</a>";
    // One document has a million attributes on a single element, the other a million elements, so
    // both ways of bringing in new names are bounded.
    for (const std::string* document : {&attributes, &elements}) {
        EXPECT_TRUE(PassesWithRoom(uint64_t{150} << 20, [&] {
            return LXmlNode::Parse(*document).error.ends_with(
                "the document names more kinds of elements and attributes than any document that is read here");
        }));
    }
    std::string named;
    // Each round adds two names, which makes 9,998, and the root's "a" is the last. The text is
    // used twice below to show that a repeated name is not counted again.
    for (int each = 0; each < 4'999; ++each)
        named += FormatString("<name%d value%d=\"\"/>", each, each);
    EXPECT_TRUE(LXmlNode::Parse("<a>" + named + named + "</a>").root) << "9,999 names, each as often as need be";
}

TEST(Xml, WritesADocumentWithSomeChildrenReplacedAndTheMissingAdded)
{
    const LXmlNode root = *LXmlNode::Parse(R"(<a><n k="v">old</n><m/><n>second</n></a>)").root;
    // The first n is replaced as a whole and loses its attribute, the second stays as it is, and
    // p, which has no match, is added at the end.
    const LXmlNode replacements[] = {{.name = "n", .text = "new"}, {.name = "p", .text = "added"}};
    EXPECT_EQ(root.WriteDocument(-1, replacements),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a><n>new</n>\n<m/><n>second</n>\n<p>added</p>\n</a>\n");
    // The replacements apply only to the writing.
    EXPECT_EQ(root.Write(-1), "<a><n k=\"v\">old</n>\n<m/><n>second</n>\n</a>\n") << "the tree is as it was";
}

// A tree that outgrows what the process may take must end the parse, not the process.
TEST(Xml, EndsAParseThatRunsOutOfMemoryWithAnError)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory leaves no room under such a limit";
#endif
    const std::string document = "<a>" + std::string(100 << 20, 'x') + "</a>";
    const pid_t child = fork();
    // The limit is set in a child, since it would hamper every later test in this process.
    if (child == 0) {
        const std::string status = ReadText("/proc/self/status");
        rlimit limit = {};
        getrlimit(RLIMIT_AS, &limit);
        // The parser takes a copy of the document; the tree's text cannot then grow to its size.
        limit.rlim_cur = uint64_t(ParseNumber(SkipPast(status, "\nVmSize:"))) * 1024 + document.size() + (64 << 20);
        const bool refused = setrlimit(RLIMIT_AS, &limit) == 0 && !LXmlNode::Parse(document).root;
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that was ended by a signal or by an exception let through fails here, as only an
    // exit status of 0 counts.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
} // namespace tolvane::test
