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
    std::optional<int64_t> firstMediaTime; // of the first edit that shows media, in the media's timescale
    uint64_t emptyDuration = 0;            // of the edits before it that show nothing, in the movie's timescale
    uint64_t shownDuration = 0;            // of the edits that show media, in the movie's timescale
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
        if (mediaTime == -1 && !track.firstMediaTime)
            track.emptyDuration = std::min(track.emptyDuration + std::min(duration, kLongestEdit), kLongestTime);
        if (mediaTime != -1 && !track.firstMediaTime)
            track.firstMediaTime = mediaTime;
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

// ISO/IEC 14496-12, 8.6.1: a sample is shown at its decoding time, the sum of the deltas before it, and its
// composition offset. Of the samples shown from `from` on, up to `latest`, the time of the first; nothing where the
// tables cannot say. Tables may claim far more samples than they hold: no more are looked at than a film of a day has.
std::optional<int64_t> FirstShownFrom(ByteSpan stbl, int64_t from, int64_t latest)
{
    const std::optional<Box> stts = FindBox(stbl, FourCc("stts"));
    if (!stts)
        return std::nullopt;
    const std::optional<Box> ctts = FindBox(stbl, FourCc("ctts"));
    ByteReader times(stts->payload);
    times.Skip(4); // version and flags
    uint32_t timeEntries = times.U32Be();
    ByteReader offsets(ctts ? ctts->payload : ByteSpan());
    offsets.Skip(4);
    uint32_t offsetEntries = ctts ? offsets.U32Be() : 0;
    uint32_t offsetsLeft = 0;
    int64_t offset = 0;

    constexpr uint64_t kMostSamples = 24 * 3600 * 120;
    std::optional<int64_t> first;
    int64_t decodingTime = 0;
    for (uint64_t sample = 0; timeEntries > 0 && times.Ok() && sample < kMostSamples && decodingTime <= latest;
         --timeEntries) {
        const uint32_t count = times.U32Be();
        const uint32_t delta = times.U32Be();
        for (uint32_t i = 0; i < count && times.Ok() && sample < kMostSamples && decodingTime <= latest;
             ++i, ++sample) {
            while (offsetsLeft == 0 && offsetEntries > 0 && offsets.Ok()) {
                offsetsLeft = offsets.U32Be();
                offset = offsets.I32Be();
                --offsetEntries;
            }
            const int64_t shown = decodingTime + (offsetsLeft > 0 ? offset : 0);
            offsetsLeft -= offsetsLeft > 0 ? 1 : 0;
            if (shown >= from && (!first || shown < *first))
                first = shown;
            decodingTime += delta;
            // No later sample is shown before those that come soon after the start.
            if (first && decodingTime > *first + int64_t(delta) * 16)
                return first;
        }
    }
    return times.Ok() ? first : std::nullopt;
}

int64_t MovieFirstPictureDelayUs(ByteSpan moov)
{
    if (FindBox(moov, FourCc("mvex")) || MovieHasEditsPastItsSamples(moov))
        return 0;
    ByteReader children(moov);
    while (const std::optional<Box> box = NextBox(children)) {
        if (box->type != FourCc("trak"))
            continue;
        const TrackEdits track = ReadTrack(box->payload);
        if (track.handler != FourCc("vide"))
            continue;
        const std::optional<Box> edts = FindBox(box->payload, FourCc("edts"));
        const std::optional<Box> mdia = FindBox(box->payload, FourCc("mdia"));
        const std::optional<Box> minf = mdia ? FindBox(mdia->payload, FourCc("minf")) : std::nullopt;
        const std::optional<Box> stbl = minf ? FindBox(minf->payload, FourCc("stbl")) : std::nullopt;
        if (!edts || !stbl || !track.firstMediaTime || track.timescale == 0 ||
            *track.firstMediaTime > int64_t(kLongestTime))
            return 0;
        constexpr int64_t kLongestDelaySeconds = 10; // a picture lasts no longer
        const int64_t from = *track.firstMediaTime;
        const std::optional<int64_t> shown =
            FirstShownFrom(stbl->payload, from, from + kLongestDelaySeconds * int64_t(track.timescale));
        if (!shown)
            return 0;
        const int64_t delayUs = int64_t(__int128(*shown - from) * 1'000'000 / track.timescale);
        return delayUs < kLongestDelaySeconds * 1'000'000 ? delayUs : 0;
    }
    return 0;
}

uint32_t ReadMovieTimescale(ByteSpan moov)
{
    const std::optional<Box> mvhd = FindBox(moov, FourCc("mvhd"));
    if (!mvhd)
        return 0;
    ByteReader in(mvhd->payload);
    in.Skip(2 * VersionAndFlags(in).TimeSize()); // creation and modification
    return in.U32Be();
}

std::vector<int64_t> MovieSetAsideEditStartsUs(ByteSpan moov)
{
    if (!MovieHasEditsPastItsSamples(moov))
        return {};
    const uint32_t movieTimescale = ReadMovieTimescale(moov);
    std::vector<int64_t> starts;
    ByteReader children(moov);
    while (const std::optional<Box> box = NextBox(children)) {
        if (box->type != FourCc("trak"))
            continue;
        const TrackEdits track = ReadTrack(box->payload);
        // Only a start within a few seconds is one that a writer meant; what lies beyond is left as FFmpeg reads it.
        constexpr int64_t kFurthestUs = 10'000'000;
        int64_t startUs = 0;
        if (track.firstMediaTime && track.timescale > 0 && movieTimescale > 0 &&
            *track.firstMediaTime <= int64_t(kLongestTime)) {
            startUs = int64_t(__int128(track.emptyDuration) * 1'000'000 / movieTimescale -
                              __int128(*track.firstMediaTime) * 1'000'000 / track.timescale);
        }
        starts.push_back(std::abs(startUs) <= kFurthestUs ? startUs : 0);
    }
    return starts;
}

bool IsTopLevelBox(uint32_t type)
{
    for (const uint32_t known : {FourCc("ftyp"), FourCc("moov"), FourCc("mdat"), FourCc("free"), FourCc("skip"),
                                 FourCc("wide"), FourCc("pnot")})
        if (type == known)
            return true;
    return false;
}

// The file's movie box, passed to `judge`; `otherwise` where it has none that can be read.
template <typename Result, typename Judge>
Result JudgeMovie(const std::string& path, uint64_t startOffset, Result otherwise, Judge judge)
{
    LBufferedFileReader file(path);
    if (!file.IsOpen())
        return otherwise;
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
            return otherwise;
        if (header.type == FourCc("moov")) {
            const uint64_t payloadSize = size - in.Position();
            if (!CanAllocate(payloadSize))
                return otherwise;
            return judge(file.ReadBytesAt(offset + in.Position(), payloadSize));
        }
        offset += size;
    }
    return otherwise;
}

} // namespace

int64_t GetFirstPictureDelayUs(const std::string& path)
{
    return JudgeMovie(path, 0, int64_t{0}, [](const LByteBuffer& moov) { return MovieFirstPictureDelayUs(moov); });
}

std::vector<int64_t> GetSetAsideEditStartsUs(const std::string& path)
{
    return JudgeMovie(path, 0, std::vector<int64_t>(),
                      [](const LByteBuffer& moov) { return MovieSetAsideEditStartsUs(moov); });
}

bool HasEditsPastItsSamples(const std::string& path, uint64_t startOffset)
{
    return JudgeMovie(path, startOffset, false,
                      [](const LByteBuffer& moov) { return MovieHasEditsPastItsSamples(moov); });
}

} // namespace tolvane
