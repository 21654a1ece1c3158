// Files made to hold the reader for a long time: each must be opened, or refused, after a bounded amount of work.
#include "base/bytes.h"
#include "tests/support/files.h"
#include "tests/support/limited_run.h"
#include "tests/support/tools.h"
#include "tests/support/video_clips.h"
#include "video/input/open_media.h"
#include "video/input/video_index.h"

#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

void PutU32(LByteBuffer& to, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        to.push_back(uint8_t(value >> shift));
}

void PutBox(LByteBuffer& to, std::string_view type, ByteSpan payload)
{
    PutU32(to, uint32_t(8 + payload.size()));
    to.insert(to.end(), type.begin(), type.end());
    to.insert(to.end(), payload.begin(), payload.end());
}

// Calls `each` with the type and the whole of each box in `bytes`.
template <typename Each>
void ForEachBox(ByteSpan bytes, Each each)
{
    for (size_t at = 0; at + 8 <= bytes.size();) {
        const size_t size =
            size_t(bytes[at]) << 24 | size_t(bytes[at + 1]) << 16 | size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (size < 8 || size > bytes.size() - at)
            return;
        each(AsText(bytes.subspan(at + 4, 4)), bytes.subspan(at, size));
        at += size;
    }
}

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
    const LByteBuffer made = ReadBytes(MakeClip(
        "plain.mov",
        {.seconds = double(leading.seconds), .size = "64x48", .withSound = false, .options = "-c:v " + leading.codec}));
    LByteBuffer list;
    PutU32(list, 0); // version and flags
    PutU32(list, uint32_t(emptyEdits + 1));
    for (int edit = 0; edit <= emptyEdits; ++edit) {
        PutU32(list, edit == emptyEdits ? kWholeMs : leading.durationMs);
        PutU32(list, 0);       // media time
        PutU32(list, 0x10000); // rate 1.0
    }
    LByteBuffer edits;
    PutBox(edits, "elst", list);

    LByteBuffer file;
    ForEachBox(made, [&](std::string_view type, ByteSpan box) {
        if (type != "moov")
            return file.insert(file.end(), box.begin(), box.end()), void();
        LByteBuffer movie;
        ForEachBox(box.subspan(8), [&](std::string_view childType, ByteSpan child) {
            if (childType != "trak")
                return movie.insert(movie.end(), child.begin(), child.end()), void();
            LByteBuffer track;
            ForEachBox(child.subspan(8), [&](std::string_view part, ByteSpan bytes) {
                if (part == "mdia")
                    PutBox(track, "edts", edits);
                if (part != "edts")
                    track.insert(track.end(), bytes.begin(), bytes.end());
            });
            PutBox(movie, "trak", track);
        });
        PutBox(file, "moov", movie); // after the media, so no chunk offset moves
    });
    return WriteTestFile("edits.mov", file);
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
