#include "codec/container_ends.h"

#include "base/bytes.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <optional>
#include <string_view>

namespace tolvane {
namespace {

constexpr size_t kScanBlock = size_t{64} << 10;

struct ElementHeader {
    uint32_t id = 0;
    std::optional<uint64_t> size; // none where the writer left it unknown, as one that streams does
    int64_t length = 0;
};

// An EBML id or size takes as many bytes as the zeros before the first set bit of its first byte, and that one. An
// id keeps that bit; a size of all ones is unknown. An element cannot begin with a zero byte.
std::optional<ElementHeader> ReadElementHeader(LBufferedFileReader& file, int64_t at)
{
    constexpr int64_t kLongestHeader = 12;
    const LByteBuffer bytes = file.ReadBytesAt(uint64_t(at), kLongestHeader);
    ByteReader in(bytes);
    const auto number = [&](int mostBytes, bool keepMarker) -> std::optional<uint64_t> {
        const uint8_t first = in.U8();
        const int length = std::countl_zero(first) + 1;
        if (!in.Ok() || length > mostBytes)
            return std::nullopt;
        uint64_t value = keepMarker ? first : first & (0xFF >> length);
        bool allOnes = value == (0xFFu >> length);
        for (int i = 1; i < length; ++i) {
            const uint8_t next = in.U8();
            allOnes = allOnes && next == 0xFF;
            value = value << 8 | next;
        }
        if (!in.Ok() || (!keepMarker && allOnes))
            return in.Ok() ? std::optional<uint64_t>(UINT64_MAX) : std::nullopt;
        return value;
    };
    const std::optional<uint64_t> id = number(4, true);
    const std::optional<uint64_t> size = id ? number(8, false) : std::nullopt;
    if (!size)
        return std::nullopt;
    return ElementHeader{uint32_t(*id), *size == UINT64_MAX ? std::nullopt : size, int64_t(in.Position())};
}

} // namespace

int64_t StartOfZerosAtTheEnd(LBufferedFileReader& file, int64_t after)
{
    int64_t from = int64_t(file.Size());
    while (from > after) {
        const int64_t start = std::max(after, from - int64_t(kScanBlock));
        const LByteBuffer block = file.ReadBytesAt(uint64_t(start), uint64_t(from - start));
        if (int64_t(block.size()) != from - start)
            break;
        const auto nonZero = std::find_if(block.rbegin(), block.rend(), [](uint8_t byte) { return byte != 0; });
        from = start + (block.rend() - nonZero);
        if (nonZero != block.rend())
            break;
    }
    return from;
}

// The elements of the segment are followed by their sizes.
bool IsMatroskaUnfinished(LBufferedFileReader& file)
{
    constexpr uint32_t kEbml = 0x1A45DFA3, kSegment = 0x18538067;
    const auto size = int64_t(file.Size());
    const std::optional<ElementHeader> ebml = ReadElementHeader(file, 0);
    if (!ebml || ebml->id != kEbml || !ebml->size)
        return false;
    const int64_t segmentAt = ebml->length + int64_t(*ebml->size);
    const std::optional<ElementHeader> segment = ReadElementHeader(file, segmentAt);
    if (!segment || segment->id != kSegment)
        return false;
    int64_t at = segmentAt + segment->length;
    const int64_t end = segment->size ? at + int64_t(std::min<uint64_t>(*segment->size, INT64_MAX / 2)) : size;
    if (end > size)
        return true;
    while (at < end) {
        const std::optional<ElementHeader> element = ReadElementHeader(file, at);
        if (!element) // zeros that run to the end are a download that broke off; others, damage to read over
            return StartOfZerosAtTheEnd(file, at) == at;
        if (!element->size)
            return false;
        at += element->length + int64_t(std::min<uint64_t>(*element->size, INT64_MAX / 2));
        if (at > size)
            return true;
    }
    return false;
}

// Within the box that ends the file, as its index, the walk goes on into those that hold others; it steps into such
// a box in place of a call, since they may nest as deeply as the file has bytes for. An old QuickTime file
// may end in a 32-bit zero; bytes that are no box, as a tag that a tool added, are left be.
bool AreBoxesUnfinished(LBufferedFileReader& file)
{
    constexpr int64_t kHeader = 8, kLargeHeader = 16;
    constexpr std::string_view kHoldingBoxes[] = {"moov", "trak", "mdia", "minf", "stbl", "edts",
                                                  "dinf", "mvex", "moof", "traf", "mfra"};
    const auto size = int64_t(file.Size());
    for (int64_t at = 0; size - at >= kHeader;) {
        const LByteBuffer bytes = file.ReadBytesAt(uint64_t(at), kLargeHeader);
        if (int64_t(bytes.size()) < kHeader)
            return false;
        ByteReader in(bytes);
        uint64_t boxSize = in.U32Be();
        const uint32_t type = in.U32Be();
        if (type == 0 && boxSize == 0)
            return StartOfZerosAtTheEnd(file, at) == at;
        const auto isTypeLetter = [](uint8_t letter) { return letter >= 0x20 && letter < 0x7F; };
        if (!std::ranges::all_of(ByteSpan(bytes).subspan(4, 4), isTypeLetter))
            return false;
        if (boxSize == 1)
            boxSize = in.U64Be();
        if (boxSize == 0 || !in.Ok())
            return false; // to the end of the file
        if (boxSize < uint64_t(kHeader))
            return false;
        if (boxSize > uint64_t(size - at))
            return true;
        const int64_t next = at + int64_t(boxSize);
        const bool holds =
            std::ranges::find(kHoldingBoxes, AsText(ByteSpan(bytes).subspan(4, 4))) != std::end(kHoldingBoxes);
        at = next == size && holds ? at + int64_t(in.Position()) : next;
    }
    return false;
}

namespace {

constexpr int64_t kChunkHeader = 8;
constexpr int64_t kListHeader = 12;

// A list counts its own type, so it is never smaller than that; no chunk fills the 4 GB that its size could count.
bool IsPlaceholderSize(uint32_t size, bool isList)
{
    return size == UINT32_MAX || (isList && size < kListHeader - kChunkHeader);
}

struct RiffWalk {
    bool sizeUnknown = false; // of the first RIFF chunk, or of a chunk in it
    bool reachesPastEnd = false;
};

// The chunks of the first RIFF chunk, to its end, or to that of the file where its size is unknown, and up to the
// first chunk whose size is unknown, as the list of the media of a stream. Nothing where it is no AVI.
std::optional<RiffWalk> WalkFirstRiff(LBufferedFileReader& file)
{
    const auto size = int64_t(file.Size());
    const LByteBuffer header = file.ReadBytesAt(0, kListHeader);
    ByteReader in(header);
    const std::string_view id = AsText(in.Bytes(4));
    const uint32_t riffSize = in.U32Le();
    if (AsText(in.Bytes(4)) != "AVI " || !in.Ok() || id != "RIFF")
        return std::nullopt;
    RiffWalk walk{.sizeUnknown = IsPlaceholderSize(riffSize, true)};
    const int64_t end = walk.sizeUnknown ? size : std::min(size, kChunkHeader + int64_t(riffSize));
    for (int64_t at = kListHeader; end - at >= kChunkHeader;) {
        const LByteBuffer bytes = file.ReadBytesAt(uint64_t(at), kChunkHeader);
        ByteReader chunk(bytes);
        const bool isList = AsText(chunk.Bytes(4)) == "LIST";
        const uint32_t chunkSize = chunk.U32Le();
        if (!chunk.Ok())
            break;
        if (IsPlaceholderSize(chunkSize, isList)) {
            walk.sizeUnknown = true;
            break;
        }
        at += kChunkHeader + int64_t(chunkSize);
        if (at > size) {
            walk.reachesPastEnd = true;
            break;
        }
        at += int64_t(chunkSize & 1);
    }
    return walk;
}

// A chunk of media is named by the number of its stream and two letters of its kind, as "00dc" or "01wb".
bool ReachesPastEnd(LBufferedFileReader& file, int64_t dataAt)
{
    const int64_t chunkAt = dataAt - kChunkHeader;
    if (chunkAt < kListHeader)
        return false;
    const LByteBuffer bytes = file.ReadBytesAt(uint64_t(chunkAt), kChunkHeader);
    ByteReader in(bytes);
    const ByteSpan id = in.Bytes(4);
    const uint32_t chunkSize = in.U32Le();
    const auto isNameLetter = [](uint8_t letter) { return std::isalnum(letter) != 0; };
    return in.Ok() && std::ranges::all_of(id, isNameLetter) &&
           chunkAt + kChunkHeader + int64_t(chunkSize) > int64_t(file.Size());
}

} // namespace

bool IsStreamedAvi(LBufferedFileReader& file)
{
    const std::optional<RiffWalk> walk = WalkFirstRiff(file);
    return walk && walk->sizeUnknown;
}

bool AreRiffChunksUnfinished(LBufferedFileReader& file, int64_t lastDataAt)
{
    if (const std::optional<RiffWalk> walk = WalkFirstRiff(file); walk && walk->sizeUnknown)
        return walk->reachesPastEnd || ReachesPastEnd(file, lastDataAt);
    const auto size = int64_t(file.Size());
    for (int64_t at = 0; size - at >= kChunkHeader;) {
        const LByteBuffer bytes = file.ReadBytesAt(uint64_t(at), kChunkHeader);
        ByteReader in(bytes);
        if (AsText(in.Bytes(4)) != "RIFF")
            return false;
        const uint32_t chunkSize = in.U32Le();
        if (!in.Ok() || IsPlaceholderSize(chunkSize, true))
            return false;
        if (chunkSize > uint64_t(size - at - kChunkHeader))
            return true;
        at += kChunkHeader + int64_t(chunkSize) + int64_t(chunkSize & 1);
    }
    return false;
}

} // namespace tolvane
