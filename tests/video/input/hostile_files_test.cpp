// Files made to hold the reader for a long time: each must be opened, or refused, after a bounded amount of work.
#include "base/bytes.h"
#include "tests/support/files.h"
#include "tests/support/limited_run.h"
#include "tests/support/mp4_edits.h"
#include "tests/support/tools.h"
#include "tests/support/video_clips.h"
#include "video/input/open_media.h"
#include "video/input/video_index.h"

#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

// Edits in front of the one that shows the media, each from its start.
struct LeadingEdits {
    int count = 0;
    uint32_t durationMs = 0;
    std::string codec = "mpeg4";
    int seconds = 2; // of the clip, at 25 pictures a second
};

// A MOV whose track shows its media through the leading edits, then once whole.
std::string MakeMovWithEmptyEdits(const LeadingEdits& leading)
{
    const int emptyEdits = leading.count;
    const uint32_t kWholeMs = uint32_t(leading.seconds) * 1000; // ffmpeg writes the movie's time scale as 1000
    const std::string made = MakeClip(
        "plain.mov",
        {.seconds = double(leading.seconds), .size = "64x48", .withSound = false, .options = "-c:v " + leading.codec});
    return WriteWithEditList(made, MakeEditList(emptyEdits, leading.durationMs, kWholeMs), "edits.mov");
}

// The start of an MPEG-2 stream, then zeros to a size that no test could write: a download that broke off.
std::string MakeUnfinishedDownload(std::string_view name, std::string_view format)
{
    constexpr size_t kWrittenBytes = 4096;
    constexpr uint64_t kClaimedBytes = uint64_t{100} << 30;
    const std::string whole = MakeClip(std::string("whole.") + std::string(format),
                                       {.seconds = 0.4,
                                        .size = "64x48",
                                        .withSound = false,
                                        .options = FormatString("-c:v mpeg2video -f %s", format)});
    LByteBuffer start = ReadBytes(whole);
    start.resize(std::min(start.size(), kWrittenBytes));
    const std::string path = WriteTestFile(name, start);
    RunTool({"truncate", "-s", std::to_string(kClaimedBytes), path});
    return path;
}

// FFmpeg makes packets of such edits, far more than the file holds: of the empty ones, and of each sample as often as
// an edit shows it, fewer edits than samples that each show the whole. Each picture is shown, and indexed once at
// least.
TEST(HostileFiles, AMovWithManyEmptyEditsIsOpenedInTime)
{
    for (const LeadingEdits& edits :
         {LeadingEdits{300'000}, LeadingEdits{300'000, 1, "libx264"}, LeadingEdits{9'000, 400'000, "mpeg4", 400}}) {
        const std::string path = MakeMovWithEmptyEdits(edits);
        EXPECT_TRUE(PassesWithinLimits([&] {
            LSilentTaskContext task;
            const MediaSources media = OpenMediaFile(task, path);
            VideoIndex index;
            const TaskResult indexed = IndexVideoFile(task, path, index);
            const size_t pictures = size_t(edits.seconds) * 25;
            return media.video.IsValid() && ReadFrameTimes(media.video).size() == pictures &&
                   indexed == TaskResult::Done && index.entries.size() >= pictures;
        })) << edits.codec
            << " " << edits.count;
    }
}

TEST(HostileFiles, AnUnfinishedDownloadIsRefusedAfterAFewMegabytes)
{
    for (const auto& [name, format] : {std::pair("cut.ts", "mpegts"), std::pair("cut.mpg", "mpeg")}) {
        const std::string path = MakeUnfinishedDownload(name, format);
        EXPECT_TRUE(PassesWithinLimits([&] {
            LSilentTaskContext task;
            VideoIndex index;
            return !OpenMediaFile(task, path).video.IsValid() && !OpenVideoSource(task, path).IsValid() &&
                   IndexVideoFile(task, path, index) == TaskResult::Failed;
        })) << name;
    }
}

TEST(HostileFiles, BytesThatFFmpegWouldShowAsTextAreNoVideo)
{
    for (const std::string_view name : {"noise.bin", "noise.ans", "noise.xbin", "noise.idf"}) {
        const std::string path = WriteTestFile(name, NoiseBytes(200'000));
        LSilentTaskContext task;
        VideoIndex index;
        EXPECT_FALSE(OpenMediaFile(task, path).video.IsValid()) << name;
        EXPECT_FALSE(OpenVideoSource(task, path).IsValid()) << name;
        EXPECT_EQ(IndexVideoFile(task, path, index), TaskResult::Failed) << name;
    }
}

} // namespace
} // namespace tolvane::test
