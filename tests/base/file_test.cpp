#include "base/file.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/path.h"
#include "base/settings.h"
#include "base/shared_settings.h"
#include "base/xml.h"
#include "tests/support/files.h"
#include "tests/support/tools.h"

#include <gmock/gmock.h>

#include <csignal>
#include <sys/wait.h>

namespace tolvane::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

TEST(Files, WhatIsWrittenInPiecesIsReadInPieces)
{
    LByteBuffer expected = NoiseBytes(300'000);
    FileWriter out(TestPath("file"));
    for (size_t at = 0, size = 1; at < expected.size(); at += size, size *= 3)
        out.Write(ByteSpan(expected).subspan(at, std::min(size, expected.size() - at)));
    expected[5] = 'x';
    out.WriteAt(5, AsBytes("x"));
    ASSERT_TRUE(out.Close());

    LBufferedFileReader in(TestPath("file"));
    for (const auto& [at, size] : {std::pair{0, 10}, {16'380, 10}, {16'000, 100'000}, {3, 4}})
        EXPECT_EQ(in.ReadBytesAt(at, size), LByteBuffer(&expected[at], &expected[at + size]));
    EXPECT_EQ(in.ReadBytesAt(299'990, UINT64_MAX).size(), 10U);
}

TEST(Files, APipeIsRefusedWithoutWaiting)
{
    RunTool({"mkfifo", "pipe"});
    EXPECT_FALSE(ReadWholeFile(TestPath("pipe")));
}

TEST(Files, AReplacementIsWholeOrAbsent)
{
    const std::string path = WriteTestFile("file", "earlier");
    {
        const FileSizeLimit fullDisk(1000);
        EXPECT_FALSE(WriteWholeFile(path, NoiseBytes(2000)));
    }
    const auto killWhileWriting = [&] {
        FileWriter out(path, FileWriter::Mode::Replace);
        out.Write(NoiseBytes(200'000));
        raise(SIGKILL);
    };
    EXPECT_EXIT(killWhileWriting(), testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(ReadText(path), "earlier");

    RunTool({"chmod", "640", "file"});
    RunTool({"ln", "-s", "file", "link"});
    EXPECT_TRUE(WriteWholeFile(TestPath("link"), "later"));
    EXPECT_EQ(ReadText(path), "later");
    EXPECT_EQ(RunTool({"stat", "-c%a", "file"}), "640\n");
    EXPECT_THAT(ListTree(TestPath()), ElementsAre("file", "link"));
}

TEST(Folders, AreCopiedAndDeletedWithoutFollowingLinks)
{
    WriteTestFile("outside/keep", "kept");
    WriteTestFile("a/b/file", NoiseBytes(3'000'000));
    RunTool({"ln", "-s", "../outside", "a/link"});

    ASSERT_TRUE(CopyFolderTree(TestPath("a"), TestPath("copy")));
    RunTool({"diff", "-r", "--no-dereference", "a", "copy"});
    EXPECT_FALSE(CopyFolderTree(TestPath("a"), TestPath("a/b")));

    EXPECT_TRUE(DeleteFolderTree(TestPath("a")) && DeleteFolderTree(TestPath("copy")));
    EXPECT_THAT(ListTree(TestPath()), ElementsAre("outside/", "outside/keep"));
}

TEST(Folders, FollowTheUsersOwnNames)
{
    WriteTestFile(GetConfigFolder() + "/user-dirs.dirs", "# comment\nXDG_MUSIC_DIR=\"$HOME/Meine Musik\"\n");
    EXPECT_EQ(GetMusicFolder(), GetHomeFolder() + "/Meine Musik");
    EXPECT_EQ(GetMoviesFolder(), GetHomeFolder() + "/Videos");
}

TEST(LockFile, HasOneHolder)
{
    LLockFile first;
    LLockFile second;
    ASSERT_TRUE(first.Lock(TestPath("a.wav")));
    EXPECT_FALSE(second.Lock(TestPath("a.wav")));
    EXPECT_TRUE(IsFileLocked(TestPath("a.lck")));
    first.Unlock();
    EXPECT_THAT(ListTree(TestPath()), IsEmpty());
    EXPECT_TRUE(second.Lock(TestPath("a.wav")));
}

TEST(Settings, KeepAnyTextAndSeeEditsOfTheFile)
{
    const std::string awkward = " a=b\n[Other]\\x41\r";
    SetSetting(awkward, awkward, awkward);
    SetSettings("Section", {{"Name", "1"}, {"__Name", "2"}});
    DeleteSetting("Section", "Name");

    const std::string path = GetConfigFolder() + "/com.qorsoftware.tolvane/settings.ini";
    WriteTestFile(path, ReadText(path) + "[Edited]\nNumber=42\nEmpty=\n");
    EXPECT_EQ(GetSetting(awkward, awkward), awkward);
    EXPECT_EQ(GetSettingInt("Edited", "Number", 7), 42);
    EXPECT_EQ(GetSettingInt("Edited", "Empty", 7), 7);
    EXPECT_FALSE(SettingExists("Section", "__Name"));
}

TEST(Settings, TwoProcessesLoseNothing)
{
    constexpr int kCount = 100;
    const pid_t child = fork();
    for (int i = 0; i < kCount; ++i) {
        SetSettingInt(child == 0 ? "Tree/child" : "Tree/Parent", IntToString(i), i);
        WriteSharedSetting("Section", FormatString("%s%d", child == 0 ? "c" : "p", i % 10), "yes");
    }
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);

    const LSettingsKey tree("Tree");
    ASSERT_THAT(tree.GetSubKeyNames(), ElementsAre("child", "Parent"));
    EXPECT_EQ(tree.SubKey("child").GetValueNames().size(), kCount);
    EXPECT_EQ(tree.SubKey("Parent").GetValueNames().size(), kCount);
    EXPECT_EQ(ReadSharedSetting("Section", "c9") + ReadSharedSetting("Section", "p9"), "yesyes");
}

TEST(Xml, AnyFileNameComesBackAndOthersCanReadTheDocument)
{
    const std::string name = " a&b<\"c\">\t\r\n\x01 caf\xE9 \U0010FE41 \uFFFF ";
    LXmlNode root{"Root"};
    root.AddChild("File", name).SetAttribute("path", name);
    root.AddChild("Empty");

    const std::string document = root.WriteDocument();
    RunTool(
        {"python3", "-c", "import sys, xml.dom.minidom as x; x.parse(sys.argv[1])", WriteTestFile("a.xml", document)});
    const std::optional<LXmlNode> read = LXmlNode::Parse(document).root;
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetChildText("File"), name);
    EXPECT_EQ(read->FindChild("File")->GetAttribute("path"), name);
    EXPECT_EQ(read->WriteDocument(), document);
}

TEST(Xml, RefusesWhatIsMalformedOrHostile)
{
    EXPECT_EQ(LXmlNode::Parse("<a>\n  <b></a>").error, "Ln 2, Col 8: mismatched tag");
    EXPECT_THAT(LXmlNode::Parse("").error, HasSubstr("no element"));
    EXPECT_THAT(LXmlNode::Parse(ReplaceAll(std::string(1'000'000, '.'), ".", "<a>")).error, HasSubstr("nested"));
    EXPECT_THAT(LXmlNode::Parse("<!DOCTYPE a [<!ENTITY x 'xx'><!ENTITY y '&x;&x;'>]><a>&y;</a>").error,
                HasSubstr("entity"));
}

} // namespace
} // namespace tolvane::test
