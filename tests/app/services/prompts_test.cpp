#include "app/services/about_box.h"
#include "app/services/crash_prompts.h"
#include "app/services/feedback_prompts.h"
#include "app/services/license_terms.h"
#include "app/services/update_prompts.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/shared_settings.h"
#include "gui/controls/wizard.h"
#include "gui/core/optional_message_dialog.h"
#include "services/crash/assertions.h"
#include "services/crash/crash_handler.h"
#include "services/crash/run_marker.h"
#include "services/feedback/survey.h"
#include "services/feedback/thanks_pages.h"
#include "services/installer/versions.h"
#include "services/usage/install_record.h"
#include "tests/gui/support/driver.h"
#include "tests/support/fake_program.h"
#include "tests/support/web_server.h"

#include <gmock/gmock.h>

#include <regex>

namespace tolvane {
namespace {

using namespace test;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

class Prompts : public testing::Test {
protected:
    Prompts()
    {
        SetSettings("Servers", {{"WebSite", "site.test"},
                                {"Components", m_server.Host()},
                                {"CrashReports", m_server.Host()},
                                {"Reports", m_server.Host()}});
    }

    // A later call replaces the reply, so one test can go through several versions.
    void ServeVersion(const std::string& reply) { m_server.Serve("/versions/tolvane_mac.txt", {.body = reply}); }

    // Clicks an answer on the survey's first page.
    void AnswerSurvey(int control)
    {
        // Only queues the answer; the survey itself is opened by the RunScheduledSurvey call that
        // follows. The wait is there because the page's text may appear after its window.
        m_script.InDialog("Rate Tolvane", [control](Driver& user) {
            ASSERT_TRUE(Eventually([&] { return user.VisibleText().find("We'd love") != std::string::npos; }));
            user.Click(control);
        });
    }

    WebServer m_server;
    FakeProgram m_browser{"xdg-open"};
    FakeProgram m_systemctl{"systemctl"};
    Script m_script;
};

TEST_F(Prompts, TheVersionCheckTellsNewerFromCurrent)
{
    // The second reply names a newer version but no download, so there is nothing to offer yet. In
    // the third, info is not a web address, so View opens the program's own page instead.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"version=15.00&info=https://a.test/&download=x", "You are using the current version", "OK"},
        {"version=15.1&info=https://a.test/", "not currently available", "OK"},
        {"version=15.1&info=/etc/passwd&download=x", "An updated version", "View"},
        {"version=15.1&info=https://a.test/new&download=x", "An updated version", "View"},
    };
    for (const auto& [reply, text, button] : cases) {
        ServeVersion(reply);
        m_script.AnswerMessageBox(text, button);
        CheckForUpdatesCommand(nullptr);
    }
    // Each page is opened by a separate process, and the two may be noted in either order.
    EXPECT_THAT(m_browser.WaitForCalls(2),
                testing::UnorderedElementsAre("https://site.test/tolvane/index.html", "https://a.test/new"));
}

TEST_F(Prompts, StartUpChecksOnceWhenTheBuildIsOld)
{
    ServeVersion("version=16.06&info=x&download=x");
    // The check starts exactly 18 days after the build. One second earlier, nothing is asked of
    // the server.
    const LDateTime old = AddDaysToTime(GetBuildDate(), 18);
    EXPECT_TRUE(StartupVersionChecks(old - 1));
    EXPECT_THAT(m_server.Requests(), testing::IsEmpty());

    m_script.AnswerMessageBox("site.test", "Maybe later");
    EXPECT_TRUE(StartupVersionChecks(old));
    // The version is kept as a whole number: 16.06 becomes 16 * 100 + 6 = 1606.
    EXPECT_EQ(kNewerVersion.Get(), 1606);
    // No answer is queued for this call, so it must not ask again after "Maybe later".
    EXPECT_TRUE(StartupVersionChecks(old));

    // After a crash the question comes back. It relies on the version remembered above, as the
    // server still has just one request at the end.
    SetSetting("Settings", "VersionCheckAfterCrash", "1");
    m_script.AnswerMessageBox("New features", "Get New Version");
    // False tells the caller not to go on starting, since the user went to fetch the new version.
    EXPECT_FALSE(StartupVersionChecks(old));
    EXPECT_EQ(m_server.Requests().size(), 1U);
    EXPECT_THAT(m_browser.WaitForCalls(1), ElementsAre("https://site.test/tolvane/index.html"));
}

TEST_F(Prompts, ACrashLogStaysUntilItHasBeenSent)
{
    const std::string log = GetCrashLogFolder() + "/Tolvane-1.crash";
    ASSERT_TRUE(CreateFolderRecursive(GetCrashLogFolder()) && WriteWholeFile(log, "\nVersion: 15.00\nthe frames"));
    // The assertion has to turn up in the address of the bug page that is checked at the end of
    // this test.
    ReportAssertion("PKT_SZ", 7);
    // Queues the answers in the order in which the boxes appear, then asks. Without a failure text
    // no third box is expected.
    const auto report = [&](const std::string& failure = {}) {
        m_script.AnswerMessageBox("Did Tolvane hang or crash", "It Crashed");
        m_script.AnswerMessageBox("Oops!", "Report Bug");
        if (!failure.empty())
            m_script.AnswerMessageBox("The crash report could not be sent: " + failure, "OK");
        AskAboutLastRun(nullptr);
    };

    // A report that does not reach the server says why, and the log waits for the next one.
    const std::pair<WebServer::Reply, const char*> refusals[] = {
        {{.status = 404}, "the server answered with status 404"},
        {{.status = 500}, "the server answered with status 500"},
        {{.status = 302, .location = "/minidumpupload"}, "it was redirected more than"},
        {{.body = std::string(2 << 20, 'x')}, "the server's answer is larger than the 1 MiB allowed"},
    };
    for (const auto& [reply, reason] : refusals) {
        SCOPED_TRACE(reason);
        // A path that was never served already gives 404, so that row needs no reply of its own.
        // The 302 row points back at the same path and so runs into the limit on redirects, and 2
        // << 20 bytes are 2 MiB, twice what is allowed.
        if (reply.status != 404)
            m_server.Serve("/minidumpupload", reply);
        report(reason);
        EXPECT_TRUE(FileExists(log));
    }
    // The default reply counts as accepted, and only now may the log be deleted.
    m_server.Serve("/minidumpupload", {});
    report();
    EXPECT_FALSE(FileExists(log));
    EXPECT_THAT(m_server.Requests().back().body, AllOf(HasSubstr("filename=\"Mac_Tolvane_"), HasSubstr("the frames")));
    // The assertion's text is encoded twice, once as a value and once within the whole parameter:
    // a colon becomes %3A and then %253A.
    EXPECT_THAT(m_browser.WaitForCalls(2)[1],
                AllOf(StartsWith("https://site.test/software/bug.html?"), HasSubstr("&data=dump%3DMac_"),
                      HasSubstr("&rdf=id%3DPKT_SZ%253A")));
}

TEST(RunMarkers, OnlyOneThatNobodyHoldsTellsOfAnAbnormalEnd)
{
    RunMarker first;
    EXPECT_FALSE(first.DetectAbnormalTermination());
    // A second marker finds the file while the first still holds it. That is another running copy,
    // not a crash.
    EXPECT_FALSE(RunMarker().DetectAbnormalTermination());
    // Has to be read before Clear deletes the file. It serves below as what a run that was killed
    // would leave behind.
    const std::string record = ReadText(GetRunMarkerPath());
    first.Clear();
    EXPECT_FALSE(FileExists(GetRunMarkerPath()));

    // Only the complete record counts as a sign of an abnormal end. One that lacks its first byte
    // and one of 16 meaningless bytes are ignored, yet the file is cleared away in all three
    // cases.
    for (const std::string& left : {record, record.substr(1), std::string(16, '\x7F')}) {
        ASSERT_TRUE(WriteWholeFile(GetRunMarkerPath(), left));
        EXPECT_EQ(RunMarker().DetectAbnormalTermination(), left == record);
        EXPECT_FALSE(FileExists(GetRunMarkerPath()));
    }
}

TEST_F(Prompts, TheFirstRunIsThankedAndTheNinthAsksForARating)
{
    RecordInstallInSettings();
    for (int run = 1; run <= 10; ++run) {
        // The third choice gives rating=3 in the address below. The loop goes on to run 10, for
        // which no answer is queued, so the question must not come twice.
        if (run == 9)
            m_script.InDialog("Rate Tolvane",
                              [](Driver& user) { user.Click(LOptionalMessageDialog::kFirstAction + 2); });
        AfterRunFeedback();
        // Waits until the first page has been noted, so that the order checked at the end is
        // certain.
        if (run == 1)
            m_browser.WaitForCalls(1);
    }
    EXPECT_THAT(m_browser.WaitForCalls(2), ElementsAre(StartsWith("https://site.test/software/thanks.html?software="),
                                                       AllOf(HasSubstr("/rateit.html?"), HasSubstr("&rating=3&"))));
}

TEST_F(Prompts, LaterThanksPagesOpenOnceEachInTheirTime)
{
    const LDateTime installed = GetCurrentTime();
    RecordInstallInSettings(installed);
    // Each row gives a day and the number of pages opened so far. Pages come on days 7, 180 and
    // 365, not on the day before, and the days after add none.
    const std::pair<int, size_t> pagesByDay[] = {{6, 0},   {7, 1},   {8, 1},   {179, 1},
                                                 {180, 2}, {364, 2}, {365, 3}, {800, 3}};
    for (const auto& [day, pages] : pagesByDay) {
        ShowThanksForTheWeekPage(installed + day * kSecondsPerDay);
        ShowLongTermThanksPage(installed + day * kSecondsPerDay);
        // Lets the page opened on this day be noted before the next day starts, which keeps the
        // calls in order.
        m_browser.WaitForCalls(pages);
    }
    EXPECT_THAT(m_browser.Calls(),
                ElementsAre(HasSubstr("thanksfortheweek"), HasSubstr("&days=180&"), HasSubstr("&days=365&")));
}

TEST_F(Prompts, TheSurveyCanBePutOffRunTheProgramOrSendAComment)
{
    constexpr int kDisliked = 113, kRunAgain = 114, kComment = 202;
    // Putting the survey off leaves the setting on, so that it can come again.
    AnswerSurvey(kCommandFinish); // "Ask Me Later"
    EXPECT_FALSE(RunScheduledSurvey());
    EXPECT_TRUE(kShowSurvey.Get());

    AnswerSurvey(kRunAgain);
    // True means that the user chose to run the program again.
    EXPECT_TRUE(RunScheduledSurvey());
    EXPECT_FALSE(kShowSurvey.Get());

    // The setting is already off here, yet the survey opens: RunScheduledSurvey shows it
    // regardless.
    AnswerSurvey(kDisliked);
    m_script.When([] { return GetModalWindow() && GetModalWindow()->GetButtonText(kCommandFinish) == "Submit"; },
                  [] {
                      Driver user(*GetModalWindow());
                      user.Type(kComment, "too slow & loud");
                      user.Click(kCommandFinish);
                  });
    EXPECT_FALSE(RunScheduledSurvey());
    EXPECT_FALSE(kShowSurvey.Get());
    ASSERT_EQ(m_server.Requests().size(), 1U);
    // The comment travels inside a form, so its spaces and & are encoded; a bare & would end the
    // text after "slow".
    EXPECT_THAT(m_server.Requests()[0].body, HasSubstr("&text=COMMENT-too%20slow%20%26%20loud&"));

    // With nowhere to send a comment, none is asked for.
    DeleteSetting("Servers", "Reports");
    AnswerSurvey(kDisliked);
    bool askedForComment = false;
    // Either outcome ends this step: the survey closes with no further page, or the comment page
    // appears after all. In the second case the page is noted and closed, so the test fails
    // instead of hanging.
    m_script.When([] { return !GetModalWindow() || GetModalWindow()->GetButtonText(kCommandFinish) == "Submit"; },
                  [&] {
                      if (LWindow* page = GetModalWindow()) {
                          askedForComment = true;
                          page->Close();
                      }
                  });
    EXPECT_FALSE(RunScheduledSurvey());
    // The step above may still be pending when the survey returns, and the flag is final only once
    // it has run.
    m_script.Wait();
    EXPECT_FALSE(askedForComment);
    EXPECT_FALSE(kShowSurvey.Get());
}

TEST(AboutBox, ShowsTheVersionTheLicencesAndOnlyAWebAddress)
{
    const std::pair<const char*, const char*> addresses[] = {
        {"", ""}, {"a.test", "http://a.test"}, {"https://a.test", "https://a.test"}, {"file:///etc/passwd", ""}};
    for (const auto& [stored, shown] : addresses) {
        WriteSharedSetting("Distributor", "URL", stored);
        EXPECT_EQ(GetDistributorUrl(), shown);
    }

    WriteSharedSetting("Distributor", "URL", "a.test");
    Script script;
    script.InDialog("About Tolvane", [](Driver& user) {
        EXPECT_THAT(user.VisibleText(), AllOf(HasSubstr("Version 15.00"), HasSubstr("Tolvane Web Page")));
        user.Window().SelectTab(LAboutBox::kTabs, 1);
        user.Window().SendCommandToSelf(LAboutBox::kTabs);
        EXPECT_TRUE(user.Window().IsControlVisible(LAboutBox::kText));
        EXPECT_THAT(user.Window().GetItemText(LAboutBox::kText), AllOf(HasSubstr("FFmpeg"), HasSubstr("Qt 6")));
        // ShowAboutBox returns only when the dialog is closed.
        user.PressKey(kKeyEscape);
    });
    ShowAboutBox(nullptr);
}

TEST(AboutBox, NamesEveryLibraryThatTheProgramLoads)
{
    // How the licence terms name the libraries, by the start of their file names. The system's C and C++ runtimes
    // need no notice, nor do the compiler's sanitizer runtimes that a checking build links in.
    const std::pair<std::string_view, std::string_view> kNames[] = {
        {"libQt6", "Qt 6"},
        {"libav", "FFmpeg"},
        {"libsw", "FFmpeg"},
        {"libmp3lame", "LAME"},
        {"libsoxr", "SoX"},
        {"libwavpack", "libwavpack"},
        {"libheif", "libheif"},
        {"libraw", "LibRaw"},
        {"libtiff", "libtiff"},
        {"libpng", "libpng"},
        {"libpulse", "libpulse"},
        {"libudev", "libudev"},
        {"libOpenGL", "libglvnd"},
        {"libcrypto", "OpenSSL"},
        {"libcurl", "libcurl"},
        {"libexpat", "Expat"},
        {"libzip", "libzip"},
        {"libfmt", "{fmt}"},
        {"libc.", ""},
        {"libm.", ""},
        {"libstdc++", ""},
        {"libgcc_s", ""},
        {"ld-linux", ""},
        {"libasan", ""},
        {"libubsan", ""},
        {"libtsan", ""},
        {"libz.", "zlib"},
        {"libxkbcommon", "libxkbcommon"},
    };
    const std::string terms = BuildLicenseTerms();
    // Picks the name out of the brackets, so "(NEEDED) Shared library: [libz.so.1]" gives
    // libz.so.1. These entries are the program's direct dependencies, not those of its libraries.
    const std::regex needed(R"(\(NEEDED\)[^\[]*\[([^\]]+)\])");
    const std::string dynamic = RunTool({"readelf", "-d", BuildPath("bin/tolvane")});
    int libraries = 0;
    for (auto match = std::sregex_iterator(dynamic.begin(), dynamic.end(), needed); match != std::sregex_iterator();
         ++match, ++libraries) {
        const std::string library = (*match)[1];
        const auto name = std::ranges::find_if(kNames, [&](const auto& row) { return library.starts_with(row.first); });
        // Must end the test when no row fits, because the next line reads through the iterator.
        ASSERT_NE(name, std::end(kNames)) << library << " is not in the licence terms";
        EXPECT_THAT(terms, HasSubstr(std::string(name->second))) << library;
    }
    // If readelf's output no longer fitted the pattern, the loop would find nothing and pass. This
    // catches that.
    EXPECT_GT(libraries, 10);
}

TEST(HelpPages, ExistForEveryTopicInTheSourcesAndEveryLink)
{
    // Takes the first group of each match as a page name, puts the prefix before it and looks for
    // that .html file in the help folder. The count guards against a pattern that has stopped
    // matching.
    const auto expectPages = [](const std::string& folder, const std::regex& reference,
                                const std::string& prefix = "") {
        int count = 0;
        for (const std::string& name : ListTree(folder)) {
            // Folders are listed too, with a slash at the end, and have no text to read.
            const std::string text = name.ends_with('/') ? "" : ReadText(PathCombine(folder, name));
            for (std::sregex_iterator match(text.begin(), text.end(), reference), end; match != end; ++match, ++count)
                EXPECT_TRUE(FileExists(PathCombine(GetHelpFolder(), prefix + match->str(1), ".html"))) << match->str();
        }
        EXPECT_GT(count, 10);
    };
    // The first letter is left out so that both HelpTopic and helpTopic match, as a call or as an
    // assignment.
    expectPages(SourcePath("src/app"), std::regex(R"re(elpTopic(?:\(| = )"(\w+)")re"));
    // Articles have five digits. The optional part skips a three-digit number before a question
    // mark, so "id == 123 ? 45678" gives kb45678.html.
    expectPages(SourcePath("src/app"), std::regex(R"re(elpArticle = \D*(?:\d{3} \? )?(\d{5}))re"), "kb");
    // Only plain file names match here. An address with a slash in it, such as a link to another
    // site, is not checked.
    expectPages(GetHelpFolder(), std::regex(R"re(href="(\w+)\.html)re"));
}

} // namespace
} // namespace tolvane
