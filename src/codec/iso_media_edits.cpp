#include "codec/iso_media_edits.h"

#include "base/bytes.h"
#include "base/file.h"
#include "base/system_info.h"
#include "codec/mp4_box.h"

#include <algorithm>
#include <optional>

namespace tolvane {
namespace {

using namespace mp4;

// Beyond any real time, and small enough to be added up.
constexpr uint64_t kLongestEdit = uint64_t(1) << 48;
constexpr uint64_t kLongestTime = uint64_t(1) << 52;

struct TrackEdits {
    uint32_t handler = 0;
    uint64_t editCount = 0;
    uint64_t shownDuration = 0; // of the edits that show media, in the movie's timescale
    uint32_t timescale = 0;
    uint64_t mediaDuration = 0;
    uint64_t sampleCount = 0;
};

void ReadEditList(ByteSpan edts, TrackEdits& track)
{
    const std::optional<Box> elst = FindBox(edts, FourCc("elst"));
    if (!elst)
        return;
    ByteReader in(elst->payload);
    const size_t timeSize = VersionAndFlags(in).TimeSize();
    const uint32_t count = in.U32Be();
    const size_t entrySize = 2 * timeSize + 4;
    if (!in.Ok() || uint64_t(count) * entrySize > in.Remaining())
        return;
    track.editCount = count;
    for (uint32_t edit = 0; edit < count; ++edit) {
        const uint64_t duration = in.BigEndian(timeSize);
        const int64_t mediaTime = timeSize == 8 ? int64_t(in.U64Be()) : in.I32Be();
        in.Skip(4); // rate
        if (mediaTime != -1)
            track.shownDuration = std::min(track.shownDuration + std::min(duration, kLongestEdit), kLongestTime);
    }
}

// A table of sizes counts its samples; one that claims more than it holds counts none.
uint64_t ReadSampleCount(const Box& box)
{
    ByteReader in(box.payload);
    in.Skip(4); // version and flags
    size_t fieldBits = 32;
    if (box.type == FourCc("stsz")) {
        if (in.U32Be() != 0) // all of one size
            return in.U32Be();
    } else {
        in.Skip(3);
        fieldBits = in.U8();
    }
    const uint32_t count = in.U32Be();
    return in.Ok() && uint64_t(count) * fieldBits <= uint64_t(in.Remaining()) * 8 ? count : 0;
}

void ReadMedia(ByteSpan mdia, TrackEdits& track)
{
    if (const std::optional<Box> hdlr = FindBox(mdia, FourCc("hdlr"))) {
        ByteReader in(hdlr->payload);
        in.Skip(8); // version, flags and component type
        track.handler = in.U32Be();
    }
    if (const std::optional<Box> mdhd = FindBox(mdia, FourCc("mdhd"))) {
        ByteReader in(mdhd->payload);
        const size_t timeSize = VersionAndFlags(in).TimeSize();
        in.Skip(2 * timeSize); // creation and modification
        track.timescale = in.U32Be();
        track.mediaDuration = in.BigEndian(timeSize);
    }
    const std::optional<Box> minf = FindBox(mdia, FourCc("minf"));
    const std::optional<Box> stbl = minf ? FindBox(minf->payload, FourCc("stbl")) : std::nullopt;
    if (!stbl)
        return;
    ByteReader children(stbl->payload);
    while (const std::optional<Box> child = NextBox(children))
        if (child->type == FourCc("stsz") || child->type == FourCc("stz2"))
            track.sampleCount = ReadSampleCount(*child);
}

TrackEdits ReadTrack(ByteSpan trak)
{
    TrackEdits track;
    ByteReader children(trak);
    while (const std::optional<Box> box = NextBox(children)) {
        if (box->type == FourCc("edts"))
            ReadEditList(box->payload, track);
        else if (box->type == FourCc("mdia"))
            ReadMedia(box->payload, track);
    }
    return track;
}

bool ShowsTooMuch(const TrackEdits& track, uint32_t movieTimescale)
{
    if (track.editCount > track.sampleCount + 1)
        return true;
    if (track.shownDuration == 0 || movieTimescale == 0)
        return false;
    const __uint128_t shown = __uint128_t(track.shownDuration) * track.timescale / movieTimescale;
    return std::min<__uint128_t>(shown, kLongestTime) / 2 > track.mediaDuration;
}

bool MovieHasEditsPastItsSamples(ByteSpan moov)
{
    // The samples of a fragmented movie lie in its fragments, which the movie box does not count.
    if (FindBox(moov, FourCc("mvex")))
        return false;
    uint32_t movieTimescale = 0;
    if (const std::optional<Box> mvhd = FindBox(moov, FourCc("mvhd"))) {
        ByteReader in(mvhd->payload);
        in.Skip(2 * VersionAndFlags(in).TimeSize()); // creation and modification
        movieTimescale = in.U32Be();
    }
    // Only the first track of each kind is read.
    bool judgedPictures = false, judgedSound = false;
    ByteReader children(moov);
    while (const std::optional<Box> box = NextBox(children)) {
        if (box->type != FourCc("trak"))
            continue;
        const TrackEdits track = ReadTrack(box->payload);
        bool* const judged = track.handler == FourCc("vide")   ? &judgedPictures
                             : track.handler == FourCc("soun") ? &judgedSound
                                                               : nullptr;
        if (judged && !std::exchange(*judged, true) && ShowsTooMuch(track, movieTimescale))
            return true;
    }
    return false;
}

bool IsTopLevelBox(uint32_t type)
{
    for (const uint32_t known : {FourCc("ftyp"), FourCc("moov"), FourCc("mdat"), FourCc("free"), FourCc("skip"),
                                 FourCc("wide"), FourCc("pnot")})
        if (type == known)
            return true;
    return false;
}

} // namespace

bool HasEditsPastItsSamples(const std::string& path, uint64_t startOffset)
{
    LBufferedFileReader file(path);
    if (!file.IsOpen())
        return false;
    const uint64_t fileSize = file.Size();
    for (uint64_t offset = startOffset; offset < fileSize;) {
        constexpr size_t kLongestHeader = 32;
        const LByteBuffer bytes = file.ReadBytesAt(offset, kLongestHeader);
        ByteReader in(bytes);
        const BoxHeader header = ReadBoxHeader(in);
        const uint64_t size = header.size != 0 ? header.size : fileSize - offset;
        // Only the boxes of such a file lead to its movie; anything else is another kind of file.
        if (!in.Ok() || (offset == startOffset && !IsTopLevelBox(header.type)) || size < in.Position() ||
            size > fileSize - offset)
            return false;
        if (header.type == FourCc("moov")) {
            const uint64_t payloadSize = size - in.Position();
            if (!CanAllocate(payloadSize))
                return false;
            return MovieHasEditsPastItsSamples(file.ReadBytesAt(offset + in.Position(), payloadSize));
        }
        offset += size;
    }
    return false;
}

} // namespace tolvane
