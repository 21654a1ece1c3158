/*
 * Tests how menu templates are offered, downloaded and installed, against a web server that the
 * test itself fills. Each test serves a manifest of offers, has it downloaded and listed, then
 * passes the resulting entries to the archive download. That call edits the entries in place, so
 * that afterwards they hold just the templates that were installed. What is on disk decides what
 * is offered, so the order of serving, installing and listing matters.
 */
#include "authoring/menus/template_download.h"

#include "authoring/menus/template_store.h"
#include "base/file.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/settings.h"
#include "tests/support/files.h"
#include "tests/support/web_server.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using namespace test;

std::string TemplateFile(int version)
{
    return FormatString("<template ver='%d'><name>Stars</name></template>", version);
}

// The file name doubles as the display name, so entries and failures can be told apart by it. The
// version is fixed at 3, which makes an installed 2 outdated and an installed 3 current.
std::string Offer(std::string_view folder, std::string_view file, std::string_view language = "en")
{
    return FormatString("<template folder='%s' file='%s' ver='3'><lang lang='%s' name='%s'/></template>", folder, file,
                        language, file);
}

class TemplateDownload : public testing::Test {
protected:
    void SetUp() override { SetSetting("Servers", "Templates", server.Host()); }

    void Serve(const std::string& name, const std::string& body)
    {
        server.Serve("/components/tvtemplates/" + name, {.body = body});
    }

    void ServeSigned(const std::string& name, const std::string& body)
    {
        server.ServeSigned("/components/tvtemplates/" + name, body);
    }

    // Fetches the manifest anew on each call, so a second call with the same offers reflects what
    // has been installed in between.
    TemplateManifestEntries List(const std::string& offers)
    {
        Serve("templates.xml", "<templates>" + offers + "</templates>");
        EXPECT_EQ(DownloadTemplateManifest(task).result, TaskResult::Done);
        return ListOfferedTemplates().value();
    }

    // ASSERT_TRUE needs a function returning void, and a failure there leaves this helper but not
    // the test that called it.
    static void InstallStars(int version)
    {
        CreateFolderRecursive(PathCombine(GetTemplatesFolder(), "stars_en"));
        ASSERT_TRUE(WriteWholeFile(PathCombine(GetTemplatesFolder(), "stars_en/template.xml"), TemplateFile(version)));
    }

    WebServer server;
    LSilentTaskContext task;
};

TEST_F(TemplateDownload, OffersEnglishTemplatesThatAreMissingOrNewer)
{
    // The German offer must be dropped, which leaves one entry of the two.
    const std::string offers = Offer("stars", "stars") + Offer("sterne", "sterne", "de");
    ASSERT_EQ(List(offers).size(), 1u);
    EXPECT_FALSE(List(offers)[0].isUpdate);
    InstallStars(2);
    EXPECT_TRUE(List(offers).at(0).isUpdate);
    InstallStars(3);
    EXPECT_TRUE(List(offers).empty());

    // A page that is not a manifest still downloads as Done; it is the listing that comes back
    // without a value.
    Serve("templates.xml", "<html/>");
    EXPECT_EQ(DownloadTemplateManifest(task).result, TaskResult::Done);
    EXPECT_FALSE(ListOfferedTemplates());
}

TEST_F(TemplateDownload, InstallsWhatItCanAndSaysWhyTheRestFailed)
{
    const std::string archive = MakeZip({{"template.xml", TemplateFile(3)}});
    ServeSigned("broken_en.zip", "no archive");
    ServeSigned("empty_en.zip", MakeZip({{"readme.txt", "no template"}}));
    ServeSigned("sky_en.zip", MakeZip({{"template.xml", TemplateFile(3)}, {"art/sky.png", "pixels"}}));
    // The archive itself is valid, so the 64 filler bytes served as its signature are the sole
    // reason to refuse it.
    Serve("forged_en.zip", archive);
    Serve("forged_en.zip.sig", std::string(64, 'x'));
    server.Serve("/components/tvtemplates/loop_en.zip",
                 {.status = 302, .location = "/components/tvtemplates/loop_en.zip"});
    // 65 MiB of zeros push the body past the 64 MiB limit, while its signature is genuine.
    ServeSigned("huge_en.zip", archive + std::string(size_t{65} << 20, '\0'));
    InstallStars(2);
    // The failures are expected in the order of the offers, with sky left out because it succeeds.
    const std::vector<TemplateInstallFailure> expected = {
        {"gone", "the server answered with status 404"},  {"broken", "it could not be unpacked"},
        {"empty", "it holds no menu template"},           {"forged", "its signature does not match it"},
        {"loop", "it was redirected more than 10 times"}, {"huge", "it is larger than the 64 MiB allowed"},
    };
    // Nothing is served for gone, hence the 404. The broken archive is offered for the stars
    // folder, which already holds version 2.
    TemplateManifestEntries entries =
        List(Offer("gone", "gone") + Offer("stars", "broken") + Offer("empty", "empty") + Offer("sky", "sky") +
             Offer("forged", "forged") + Offer("loop", "loop") + Offer("huge", "huge"));

    std::vector<TemplateInstallFailure> failed;
    // Done is expected even though six of the seven templates fail; the details are in the list of
    // failures.
    EXPECT_EQ(DownloadTemplateArchive(task, entries, &failed), TaskResult::Done);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "sky");
    ASSERT_EQ(failed.size(), expected.size());
    for (size_t row = 0; row < expected.size(); ++row) {
        EXPECT_EQ(failed[row].name, expected[row].name);
        EXPECT_EQ(failed[row].reason, expected[row].reason) << expected[row].name;
    }
    // The stars_en folder outlives its failed update, and neither archives nor half-unpacked
    // folders stay behind.
    EXPECT_EQ(ListTree(GetTemplatesFolder()),
              (LStringList{"sky_en/", "sky_en/art/", "sky_en/art/sky.png", "sky_en/template.xml", "stars_en/",
                           "stars_en/template.xml", "templates.xml"}));
}

TEST_F(TemplateDownload, AHostileServerWritesNothing)
{
    // Folder and file names are both checked when listing: climbing paths, a path from TestPath
    // and an empty folder are all dropped.
    EXPECT_TRUE(
        List(Offer("../out", "a") + Offer("a", "../out") + Offer(TestPath("out"), "a") + Offer("", "a")).empty());

    // Every archive below includes this good template, so none can be refused merely for lacking
    // one.
    const ZipEntry valid{"template.xml", TemplateFile(3)};
    ServeSigned("up_en.zip", MakeZip({valid, {"../../../escaped", "x"}}));
    ServeSigned("root_en.zip", MakeZip({valid, {TestPath("escaped"), "x"}}));
    // Mode 0120777 marks a symbolic link, so the entry after it would be written through door into
    // the test folder.
    ServeSigned("link_en.zip", MakeZip({valid, {"door", TestPath(), 0120777}, {"door/escaped", "x"}}));
    // It claims more room than the pictures of a template ever take.
    ServeSigned("huge_en.zip", WithFalseSizes(MakeZip({valid}), uint32_t{257} << 20));
    TemplateManifestEntries entries =
        List(Offer("up", "up") + Offer("root", "root") + Offer("link", "link") + Offer("huge", "huge"));
    // Taken after List, because that call stores templates.xml and would otherwise count as a
    // change.
    const LStringList before = ListTree(TestPath());

    EXPECT_EQ(DownloadTemplateArchive(task, entries), TaskResult::Done);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(ListTree(TestPath()), before);
}

TEST_F(TemplateDownload, OnlySignedArchivesAreInstalled)
{
    const std::string archive = MakeZip({{"template.xml", TemplateFile(3)}});
    Serve("plain_en.zip", archive);
    const std::string offers = Offer("plain", "plain") + Offer("signed", "signed");
    TemplateManifestEntries entries = List(offers);
    // Without a key, nothing can be checked.
    DownloadTemplateArchive(task, entries);
    EXPECT_TRUE(entries.empty());

    ServeSigned("signed_en.zip", archive);
    // The first download emptied the entries, so they have to be listed again before the second
    // attempt.
    entries = List(offers);
    DownloadTemplateArchive(task, entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "signed");
}

} // namespace
} // namespace tolvane
