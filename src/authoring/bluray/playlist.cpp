#include "authoring/bluray/playlist.h"

#include "base/format.h"
#include "video/output/bluray/frame_rate.h"
#include "video/output/bluray/m2ts_muxer.h"
#include "video/output/bluray/ts_packets.h"

namespace tolvane {
namespace {

constexpr size_t kMaxMarks = 999;

struct Mark {
    size_t clipIndex = 0;
    int64_t ticks = 0;
};

// The playlist's clock runs at half the stream's, and a time between its ticks is rounded down. A player seeks a mark
// to the last entry point at or before it, and the clip information keeps the time of an entry point without its
// lowest bits, so the entry point of a key picture still lies at or before the mark of that picture.
int64_t ToTicks(const PlaylistClip& clip, int64_t streamTicksInClip)
{
    M2tsOutputSettings stream;
    stream.ptsOffsetMs = clip.ptsOffsetMs;
    return (GetTransportStreamStartTime(stream) + streamTicksInClip) / 2;
}

uint8_t VideoFormatAndRate(double frameRate)
{
    constexpr int k1080i = 4;
    constexpr int k1080p = 6;
    const BluRayFrameRate code = FitBluRayFrameRate(frameRate);
    return uint8_t((IsProgressive(code) ? k1080p : k1080i) << 4 | int(code));
}

// Writes a length of `size` bytes, and then the body that it counts.
void WithLength(ByteWriter& out, size_t size, const auto& writeBody)
{
    const size_t start = out.Position();
    out.Zeros(size);
    writeBody();
    const size_t length = out.Position() - start - size;
    out.Seek(start);
    out.BigEndian(length, size);
    out.SeekToEnd();
}

void WriteStream(ByteWriter& out, uint16_t pid, uint8_t codingType, uint8_t format, std::string_view language)
{
    WithLength(out, 1, [&] {
        out.U8(1); // a stream of the item's own clip
        out.U16Be(pid);
        out.Zeros(6);
    });
    WithLength(out, 1, [&] {
        out.U8(codingType);
        out.U8(format);
        out.PaddedText(language, 3);
    });
}

void WritePlayItem(ByteWriter& out, const PlaylistClip& clip)
{
    out.Text(FormatString("%05dM2TS", clip.number));
    out.U16Be(1); // one angle; not joined seamlessly to the item before
    out.U8(0);    // the clip's first system time sequence
    out.U32Be(ToTicks(clip, 0));
    out.U32Be(ToTicks(clip, clip.lengthMs * kStreamTicksPerMs));
    out.Zeros(8); // no user operation is masked
    out.Zeros(4); // random access is allowed; no still
    WithLength(out, 2, [&] {
        out.Zeros(2);
        out.U8(1);     // video streams
        out.U8(1);     // audio streams
        out.Zeros(10); // no graphics or secondary streams
        WriteStream(out, ts::kVideoPid, ts::kH264Video, VideoFormatAndRate(clip.frameRate), {});
        WriteStream(out, ts::kAudioPid, ts::kLpcmAudio, ts::kStereo96kHz, "eng");
    });
}

std::vector<Mark> CollectMarks(std::span<const PlaylistClip> clips)
{
    std::vector<Mark> marks;
    size_t spare = kMaxMarks - std::min(kMaxMarks, clips.size());
    for (size_t index = 0; index < clips.size(); ++index) {
        const PlaylistClip& clip = clips[index];
        marks.push_back({index, ToTicks(clip, 0)});
        for (const int64_t point : clip.chapterTicks) {
            if (point > 0 && point < clip.lengthMs * kStreamTicksPerMs && spare > 0) {
                marks.push_back({index, ToTicks(clip, point)});
                --spare;
            }
        }
    }
    return marks;
}

void WriteMarks(ByteWriter& out, const std::vector<Mark>& marks)
{
    out.U16Be(marks.size());
    for (const Mark& mark : marks) {
        out.U16Be(1); // an entry mark
        out.U16Be(mark.clipIndex);
        out.U32Be(mark.ticks);
        out.U16Be(0xFFFF); // of no stream in particular
        out.U32Be(0);      // duration
    }
}

} // namespace

LByteBuffer MakePlaylist(std::span<const PlaylistClip> clips)
{
    constexpr size_t kItemsAddress = 8;
    constexpr size_t kMarksAddress = 12;
    constexpr size_t kHeaderSize = 40;

    ByteWriter out;
    out.Text("MPLS0100");
    out.PadTo(kHeaderSize);
    WithLength(out, 4, [&] {
        out.U16Be(1);      // played in sequence
        out.U16Be(0);      // the count of a random order
        out.Zeros(8);      // no user operation is masked
        out.U16Be(0x2000); // lossless sound may bypass the mixer
    });

    out.PatchU32Be(kItemsAddress, out.Position());
    WithLength(out, 4, [&] {
        out.Zeros(2);
        out.U16Be(clips.size());
        out.U16Be(0); // sub-paths
        for (const PlaylistClip& clip : clips)
            WithLength(out, 2, [&] { WritePlayItem(out, clip); });
    });

    out.PatchU32Be(kMarksAddress, out.Position());
    WithLength(out, 4, [&] { WriteMarks(out, CollectMarks(clips)); });
    return out.Take();
}

} // namespace tolvane
