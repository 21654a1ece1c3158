/*
 * Installs components from a local web server and looks at what ends up in the components folder,
 * which errors were reported and which requests arrived. The fixture points the server setting at
 * its own WebServer before each test; most tests then serve a package with its signature and call
 * EnsureComponent or InstallComponentLocked. The last test downloads one large signed package
 * directly, without the component layer, to measure memory.
 */
#include "services/components/components.h"
#include "services/components/signed_package.h"

#include "base/file_system.h"
#include "base/path.h"
#include "base/settings.h"
#include "base/shared_settings.h"
#include "tests/support/files.h"
#include "tests/support/memory_peak.h"
#include "tests/support/recording_task.h"
#include "tests/support/tools.h"
#include "tests/support/web_server.h"

#include <gmock/gmock.h>

#include <sys/wait.h>

namespace tolvane::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

const std::string kPackagePath = "/components/mac/devoci.zip";

class Components : public testing::Test {
protected:
    void SetUp() override { SetSetting("Servers", "Components", m_server.Host()); }

    // Lists the whole folder, so leftovers of a failed installation show up as well as finished
    // components.
    static LStringList Installed() { return ListTree(*GetComponentsFolder()); }

    WebServer m_server;
    RecordingTask m_task;
    const std::string m_package = MakeZip({{"devoc", "program"}});
};

TEST_F(Components, WhatTheSystemProvidesIsNotDownloaded)
{
    EXPECT_TRUE(EnsureComponent(m_task, kFFmpegComponent) && EnsureComponent(m_task, kMp3EncoderComponent));
    EXPECT_THAT(m_server.Requests(), IsEmpty());
}

TEST_F(Components, ComeFromTheFallbackAfterA404)
{
    WebServer fallback;
    fallback.ServeSigned(kPackagePath, MakeZip({{"devoci", "program"}}));
    SetSetting("Servers", "FallbackDownload", fallback.Host());
    // The first server knows the version but not the package. The version 5 is stored as 5.00, and
    // the packed devoci is installed as devoc.
    m_server.Serve("/versions/components/devoc_mac.txt", {.body = "name=devoc\nversion=5\n"});

    const std::optional<std::string> path = EnsureComponent(m_task, "devoc");
    ASSERT_TRUE(path);
    EXPECT_EQ(ReadText(*path), "program");
    EXPECT_EQ(RunTool({"stat", "-c%a", *path}), "700\n");
    EXPECT_EQ(ReadSharedSetting("ComponentVersions", "devoc"), "5.00");
    EXPECT_THAT(Installed(), ElementsAre("devoc"));
    // Proves that the first server was asked for the package too, and not passed over for the
    // fallback.
    EXPECT_THAT(m_server.Requests(), Contains(testing::Field(&WebServer::Request::target, kPackagePath)));
}

TEST_F(Components, TwoProcessesDownloadOnce)
{
    m_server.ServeSigned(kPackagePath, m_package);
    const pid_t child = fork();
    const bool installed = EnsureComponent(m_task, "devoc").has_value();
    // The child must leave here, or it would go on with the rest of the test run; _exit also skips
    // the exit handlers inherited from the parent.
    if (child == 0)
        _exit(installed ? 0 : 1);
    // Starts at a failing value, so a waitpid that fails can't pass for success.
    int status = -1;
    waitpid(child, &status, 0);

    EXPECT_TRUE(installed && status == 0);
    // Compares the whole path, so a request for the signature isn't counted.
    EXPECT_EQ(std::ranges::count(m_server.Requests(), kPackagePath, &WebServer::Request::target), 1);
}

TEST_F(Components, ABadPackageLeavesNothingAndSaysWhatWasWrong)
{
    std::string flipped = m_package;
    // One bit changes and the length stays the same, so comparing sizes would not notice it.
    flipped[flipped.size() / 2] ^= 1;
    const std::string failed = "Error downloading component devoc";
    const std::string mismatched = failed + ": its signature does not match it";
    const struct {
        std::string name;
        std::function<void()> spoil;
        std::string error; // the last; unpacking says first what it found
    } cases[] = {
        {"flipped byte", [&] { m_server.Serve(kPackagePath, {.body = flipped}); }, mismatched},
        {"other name", [&] { m_server.Serve(kPackagePath + ".sig", {.body = SignPackage("other.zip", m_package)}); },
         mismatched},
        {"missing", [&] { m_server.Serve(kPackagePath, {.status = 404}); },
         failed + ": the server answered with status 404"},
        {"no signature", [&] { m_server.Serve(kPackagePath + ".sig", {.status = 404}); },
         failed + ": its signature could not be fetched: the server answered with status 404"},
        {"parent",
         [&] {
             // A proper devoc entry comes along, so the failure must be due to the second entry,
             // which points outside the folder.
             m_server.ServeSigned(kPackagePath, MakeZip({{"devoc", ""}, {"../../escaped", ""}}));
         },
         failed},
        {"absolute",
         [&] {
             m_server.ServeSigned(kPackagePath, MakeZip({{"devoc", ""}, {TestPath("escaped"), ""}}));
         },
         failed},
        {"link",
         [&] {
             m_server.ServeSigned(kPackagePath, MakeZip({{"devoc", "/bin/sh", 0120777}}));
         },
         failed},
        {"more than a component takes",
         [&] { m_server.ServeSigned(kPackagePath, WithFalseSizes(m_package, uint32_t{3} << 30)); }, failed},
        {"more than its header says",
         [&] {
             // The header claims 10 bytes for an entry of 1,048,576, so trusting the declared size
             // would not be enough to refuse it.
             m_server.ServeSigned(kPackagePath, WithFalseSizes(MakeZip({{"devoc", std::string(1 << 20, '\0')}}), 10));
         },
         failed},
        {"wrong content",
         [&] {
             m_server.ServeSigned(kPackagePath, MakeZip({{"other", ""}}));
         },
         failed},
        {"no key", [&] { DeleteSetting("Servers", "SigningKey"); },
         failed + ": no signing key has been set up to check it with"},
    };
    for (const auto& [name, spoil, error] : cases) {
        SCOPED_TRACE(name);
        // Serving both files anew undoes what the previous case did to them; spoil then breaks one
        // thing, so each error has one cause.
        m_server.ServeSigned(kPackagePath, m_package);
        spoil();
        RecordingTask task;
        EXPECT_EQ(InstallComponentLocked(task, "devoc"), TaskResult::Failed);
        ASSERT_FALSE(task.errors.empty());
        EXPECT_EQ(task.errors.back(), error);
        EXPECT_THAT(Installed(), IsEmpty());
    }
}

TEST_F(Components, ACancelEndsADownloadAndTheWaitForTheLock)
{
    m_server.ServeSigned(kPackagePath, m_package);
    m_server.Serve(kPackagePath, {.body = m_package, .stalls = true});
    // A retry at the fallback would reach the same server and add a second request, which the
    // count below rules out.
    SetSetting("Servers", "FallbackDownload", m_server.Host());
    // Runs while m_task is installing and holds the lock, so the waiter has to notice its own
    // cancellation; otherwise it would wait for a holder that is itself waiting for this callback.
    // The download is cancelled only once it has made some progress.
    m_task.cancelWhen = [&] {
        RecordingTask waiter;
        waiter.cancelled = true;
        EXPECT_EQ(InstallComponentLocked(waiter, "devoc"), TaskResult::Cancelled);
        return m_task.progress > 0;
    };

    EXPECT_EQ(InstallComponentLocked(m_task, "devoc"), TaskResult::Cancelled);
    EXPECT_EQ(m_server.Requests().size(), 1U);
    EXPECT_THAT(m_task.errors, IsEmpty());
    EXPECT_THAT(Installed(), IsEmpty());
}

TEST_F(Components, BundledOnesAreInstalledButNeverOverwrite)
{
    WriteTestFile("bundled/7za3x64i.zip", MakeZip({{"7za3x64/7za3x64", ""}, {"7za3x64/7z.so", ""}}));
    WriteTestFile("bundled/qcpdeci", "bundled");
    WriteTestFile("bundled/devoc", "bundled");
    WriteTestFile("bundled/arm64", "");
    const std::string earlier = WriteTestFile(PathCombine(*GetComponentsFolder(), "devoc"), "earlier");

    InstallBundledComponents(TestPath("bundled"));
    // The trailing i of the bundled names is dropped, qcpdeci becoming qcpdec, and the zip is
    // unpacked into its folder. The arm64 file is not installed.
    EXPECT_THAT(Installed(), ElementsAre("7za3x64/", "7za3x64/7z.so", "7za3x64/7za3x64", "devoc", "qcpdec"));
    EXPECT_EQ(ReadText(earlier), "earlier");
    EXPECT_EQ(FindComponent("7za3x64"), PathCombine(*GetComponentsFolder(), "7za3x64/7za3x64"));

    // The program itself is still there; the component counts as missing because the library
    // beside it is gone.
    DeleteFile(PathCombine(*GetComponentsFolder(), "7za3x64/7z.so"));
    EXPECT_FALSE(FindComponent("7za3x64"));
}

TEST(SignedPackages, AreCheckedWithoutACopyInMemory)
{
    constexpr size_t kSize = size_t{32} << 20;
    WebServer server;
    {
        // The inner block frees these 32 MiB before memory is measured, and the server is given a
        // file instead of a body held in memory.
        const std::string content(AsText(NoiseBytes(kSize)));
        server.Serve("/big.zip", {.file = WriteTestFile("big.zip", content)});
        server.Serve("/big.zip.sig", {.body = SignPackage("big.zip", content)});
    }
    RecordingTask task;
    // A limit one byte below the size is enough for a refusal, while the exact size is accepted
    // further down.
    EXPECT_EQ(
        DownloadSignedPackage(task, server.Host() + "/big.zip", TestPath("over"), {kSize - 1, kHttpTimeoutMs}).result,
        TaskResult::Failed);

    // Growth is counted from here. The bound of 48 MiB lies between the 32 of one copy and the 64
    // of two.
    const MemoryPeak peak;
    EXPECT_EQ(DownloadSignedPackage(task, server.Host() + "/big.zip", TestPath("got"), {kSize, kHttpTimeoutMs}).result,
              TaskResult::Done);
    // The file, mapped, counts once; a copy of it would make that twice.
    EXPECT_LT(peak.GrowthBytes(), kSize * 3 / 2);
    EXPECT_EQ(GetFileInfo(TestPath("got")).value_or(FileInfo()).size, kSize);
    EXPECT_FALSE(FileExists(TestPath("over")));
}

} // namespace
} // namespace tolvane::test
