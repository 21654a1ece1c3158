/*
 * Seeds settings or a counter file, calls the usage services and compares the exact text and
 * numbers that come back. Order inside a test matters, because later calls are checked against
 * what earlier ones stored, counted or deleted.
 */
#include "base/folders.h"
#include "services/servers.h"
#include "services/usage/install_record.h"
#include "services/usage/split_tests.h"
#include "services/usage/usage_counters.h"
#include "services/usage/usage_stats.h"
#include "services/usage/web_links.h"
#include "tests/support/files.h"

#include <gmock/gmock.h>

namespace tolvane::test {
namespace {

using testing::MatchesRegex;

TEST(WebLinks, NeedAHost)
{
    EXPECT_EQ(BuildMakerPageUrl("+software/index"), std::nullopt);
    // The leading plus picks SecondWebSite and is dropped from the path. A name without it goes to
    // WebSite, whose file URL has no host, so no address comes out.
    SetSettings("Servers", {{"SecondWebSite", "example.test:8080/"}, {"WebSite", "file:///etc"}});
    EXPECT_EQ(BuildMakerPageUrl("+software/index"), "https://example.test:8080/software/index.html");
    EXPECT_EQ(BuildMakerPageUrl("passwd"), std::nullopt);
}

TEST(Servers, AreReachedOverHttpsUnlessTheSettingSaysHttp)
{
    // The loop writes the row's setting for all four servers. Port 120 is added for CrashReports
    // when the setting names none, while an explicit 80 stays. An empty `url` stands for no value.
    const struct {
        Server server;
        std::string setting;
        std::string url;
    } cases[] = {
        {Server::Components, "host.test", "https://host.test/x"},
        {Server::Components, "HTTP://host.test:8080/", "http://host.test:8080/x"},
        {Server::LinkedIn, "https://host.test", "https://host.test/x"},
        {Server::CrashReports, "crash.test", "https://crash.test:120/x"},
        {Server::CrashReports, "http://crash.test:80", "http://crash.test:80/x"},
        {Server::Help, "ftp://host.test", ""},
    };
    for (const auto& [server, setting, url] : cases) {
        SCOPED_TRACE(setting);
        SetSettings("Servers",
                    {{"Components", setting}, {"LinkedIn", setting}, {"CrashReports", setting}, {"Help", setting}});
        EXPECT_EQ(BuildServerUrl(server, "/x").value_or(""), url);
    }
}

TEST(WebLinks, CarryEncodedValues)
{
    SetSetting("Servers", "Help", "help.test");
    SetSetting("Software", "Ref", "a&b=c");
    RecordLastFailure("Audio CD", "why");
    for (int i = 0; i < 3; ++i)
        RecordUsageStat("Erase Disc");

    EXPECT_THAT(
        ResolveHelpTopicUrl("../no page").value(),
        MatchesRegex("https://help.test/help/en/tolvane/mac/..%2Fno%20page.html\\?software=Tolvane&appname=Tolvane"
                     "&version=15.00MAC&appbits=64&base=tolvane&domain=qor&ref=a%26b%3Dc&instby=dl"
                     "&iid=[A-Za-z0-9]{11}&help=0&osver=[0-9]+\\.[0-9]+\\.[0-9]+"
                     "&usagestats=Erase%20Disc%283%29&days=0&runs=1"));
}

TEST(InstallRecord, KeepsTheFirstDateAndTheEarlierVersion)
{
    const LDateTime now = GetCurrentTime() + 1;
    EXPECT_TRUE(IsInstalledCopyNewer());
    kCurrentVersion.Set("14.00");
    RecordInstallInSettings(now);
    // This later record must not move the first date: 2.5 days after `now` counts as 3, though
    // only 1.5 days have passed since this one.
    RecordInstallInSettings(now + kSecondsPerDay);

    EXPECT_FALSE(IsInstalledCopyNewer());
    EXPECT_EQ(kPreviousVersion.Get(), "14.00");
    EXPECT_EQ(GetDaysSinceFirstInstall(now + 5 * kSecondsPerDay / 2), 3);

    // Hour 25 runs over into 2 May, so three calls make two days.
    for (const int hour : {1, 23, 25})
        CountDaysUsedProgram(MakeTime(2024, 5, 1, hour));
    EXPECT_EQ(GetDaysUsedProgram(), 2);
}

TEST(UsageCounters, ADamagedFileLoadsAtMost256)
{
    ByteWriter file;
    // The first word is the record count, and -1 claims far more than the file holds. Pairs of id
    // and count follow: 0x51234 keeps its low 16 bits, 1234, and 1000 is capped at 255, FF.
    for (const int value : {-1, 0x51234, 1000, 0, 9, 7, 7})
        file.U32Le(uint32_t(value));
    const std::string path = WriteTestFile(GetCachesFolder() + "/TolvaneCounts.txt", file.Data());

    LoadUsageCounters();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(MakeUsageParameter(), "&usage=1234FF"); // the record after the one with id 0 is never taken
    SaveUsageCounters();
    EXPECT_EQ(ReadBytes(path).size(), 4 + 256 * 8U);

    DeleteUsageCountersFile();
    // With the file gone, loading has to empty the counters in memory too, or the old parameter
    // would come back.
    LoadUsageCounters();
    EXPECT_EQ(MakeUsageParameter(), "");
}

TEST(InstallId, IsMadeOnceAndFitsIntoAnyUrl)
{
    const std::string first = GetInstallId();
    EXPECT_EQ(GetInstallId(), first);
    for (int i = 0; i < 100; ++i) {
        DeleteSetting("Software", "IID");
        ASSERT_THAT(GetInstallId(), MatchesRegex("[A-Za-z0-9]{11}"));
    }
    EXPECT_NE(GetInstallId(), first);
}

TEST(SplitTests, AreDrawnOnce)
{
    // Three characters name a test and the fourth is its stored variant: FG5 holds t, so asking
    // for h is off, while CFR holds c and is on.
    SetSetting("Software", "SVar", "FG5tCFRcLongeroff");
    EXPECT_FALSE(IsSplitTestOn("FG5h"));
    EXPECT_TRUE(IsSplitTestOn("CFRc"));
    EXPECT_FALSE(IsSplitTestOn("Longer"));

    const bool drawn = IsSplitTestOn("YZwa");
    EXPECT_EQ(IsSplitTestOn("YZwa"), drawn);
    EXPECT_EQ(ReadSplitTestSetting(), drawn ? "FG5tCFRcLongeroffYZwa" : "FG5tCFRcLongeroffYZwm");
}

} // namespace
} // namespace tolvane::test
