/*
 * Checks the capacity and usage line shown for a compilation against the disc in the drive. A
 * table pairs a disc type and drive state with the expected text; each row builds a fresh
 * compilation, computes its figures and compares them flattened into one string. A second test
 * pins the units of the two size formatters.
 */
#include "app/compilation/compilation.h"
#include "app/compilation/disc_figures.h"

#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

TEST(DiscFigures, FollowTheTypeAndTheDiscInTheDrive)
{
    using enum CompilationType;
    struct Case {
        CompilationType type;
        // Media type, total sectors, used sectors: 360'000 at 75 a second is 1:20:00, and with
        // 359'000 used the 1000 left give 0:00:13.
        MediaSpace space;
        BurnError error;
        const char* expected;
    };
    // Without a usable drive the type's nominal size stands, but an empty drive warns. A used
    // CD-RW counts at full capacity, a used DVD-R warns.
    const Case cases[] = {
        {AudioCd, {MediaType::CdR, 360'000, 0}, BurnError::None, "Disc Duration: 1:20:00 | 0:00:16"},
        {AudioCd, {MediaType::CdR, 360'000, 359'000}, BurnError::None, "Disc Duration: 0:00:13 | 0:00:16 over"},
        {AudioCd, {MediaType::CdRw, 360'000, 359'000}, BurnError::AlreadyBurned, "Disc Duration: 1:20:00 | 0:00:16"},
        {AudioCd, {MediaType::DvdPlusR, 2'295'104, 0}, BurnError::None, "!Not a CD in D drive  | 0:00:16"},
        {AudioCd, {}, BurnError::NoDisc, "!No disc in D drive  | 0:00:16"},
        {AudioCd, {MediaType::CdRom, 330'000, 330'000}, BurnError::None, "!Not a writable CD in D drive  | 0:00:16"},
        {DataDvdIso, {MediaType::DvdRom, 2'295'104, 0}, BurnError::None, "!Not a writable DVD in D drive  |   0B"},
        {DataDvdIso, {MediaType::CdRom, 330'000, 330'000}, BurnError::None, "!Not a DVD in D drive  |   0B"},
        {Mp3Cd, {}, BurnError::NoDriveSelected, "Disc Size: 700MB | 800MB over"},
        {Mp3Dvd, {MediaType::DvdR, 2'295'104, 16}, BurnError::AlreadyBurned, "!Disc in D: is used  | 800MB"},
        {Mp3Dvd, {MediaType::DvdPlusRDl, 4'173'824, 0}, BurnError::None, "Disc Size: 8.5GB | 800MB"},
        {Mp3Cd, {MediaType::CdR, 445'500, 0}, BurnError::None, "Disc Size: 870MB | 800MB"},
        {VideoDvd, {MediaType::CdR, 360'000, 0}, BurnError::None, "!Not a DVD in D drive  | 2:00:00 over"},
        {DataBluRayUdf, {}, BurnError::DriveGone, "Disc Size: 25.0GB |   0B"},
        {VideoDvd, {}, BurnError::NoDriveSelected, "Disc Duration: 1:56:11 | 2:00:00 over"},
    };
    for (const Case& given : cases) {
        Compilation compilation;
        compilation.SetType(given.type);
        // MP3 discs take this branch too: they count the sizes, 800MB together, where an audio CD
        // counts the durations.
        if (compilation.Kind() == DiscKind::Audio) {
            compilation.InsertTrack(0, {.durationMs = 3000, .roundedSize = 400 << 20});
            compilation.InsertTrack(1, {.durationMs = 10'000, .roundedSize = 400 << 20});
        } else if (compilation.Kind() == DiscKind::Video) {
            compilation.AppendTitle({.durationMs = 7'200'000});
        }
        const DiscFigures figures = ComputeDiscFigures(compilation, {{given.space, given.error}, {}, "D", {5'392'000}});
        // A warning leaves the available figure empty, hence the two spaces before the bar in
        // those rows.
        EXPECT_EQ(FormatString("%s%s %s | %s%s", figures.isWarning ? "!" : "", figures.availableCaption,
                               figures.available, figures.used, figures.overCapacity ? " over" : ""),
                  given.expected);
    }
}

TEST(DiscFigures, DiscsCountDecimalGigabytesAndFilesBinaryOnes)
{
    EXPECT_EQ(FormatMegabytes(1'500'000'000), "1.5GB");
    // 1'500'000'000 / 2^30 is 1.397, rounded to 1.4.
    EXPECT_EQ(FormatByteSize(1'500'000'000), "1.4GB");
    EXPECT_EQ(FormatByteSize(1000), "1000B");
    // The number is padded to three places.
    EXPECT_EQ(FormatByteSize(1024), "  1KB");
}

} // namespace
} // namespace tolvane::test
