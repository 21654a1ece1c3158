/*
 * Splits a Flash movie into a tree of tag records whose bodies point into the caller's bytes, and
 * writes such records back. ParseSwf reads the header and hands the rest to ReadRecords, which
 * checks each body with HasItsFields and calls itself for the tags inside a sprite. The parsed
 * bytes must outlive the records, since WriteSwfRecord still copies from them.
 */
#include "video/input/swf_parser.h"

#include "base/rational.h"

namespace tolvane {
namespace {

// Bounds the recursion, so that nested sprites in a damaged file cannot exhaust the stack.
constexpr int kDeepestSprite = 16;
constexpr int kMp3Compression = 2;
// The largest value of the six length bits; it says that a 32-bit length follows.
constexpr uint16_t kLongLength = 0x3F;
constexpr size_t kSpriteFieldBytes = 4; // id and frame count

void SkipPlacement(ByteReader& in, int flagBytes)
{
    constexpr uint8_t kHasCharacter = 0x02;
    const uint8_t flags = in.U8();
    in.Skip(flagBytes - 1);
    // Only the first flag byte tells whether a character id is there, also where the tag has two
    // flag bytes.
    in.Skip(flags & kHasCharacter ? 4 : 2); // depth and character
}

void SkipSoundInfo(ByteReader& in)
{
    constexpr uint8_t kHasInPoint = 0x01, kHasOutPoint = 0x02, kHasLoops = 0x04, kHasEnvelope = 0x08;
    const uint8_t flags = in.U8();
    in.Skip((flags & kHasInPoint ? 4 : 0) + (flags & kHasOutPoint ? 4 : 0) + (flags & kHasLoops ? 2 : 0));
    // A count byte comes first, then 8 bytes for each point of the envelope.
    if (flags & kHasEnvelope)
        in.Skip(8 * in.U8());
}

// Whether the body holds the fields that its tag calls for. A stream head says how the blocks after it are coded.
bool HasItsFields(const LSwfRecord& record, int& streamCompression)
{
    ByteReader in(record.body);
    switch (record.tag) {
    case SwfTag::PlaceObject:
    case SwfTag::RemoveObject:
        in.Skip(4); // character and depth
        break;
    case SwfTag::RemoveObject2:
        in.Skip(2); // depth
        break;
    case SwfTag::PlaceObject2:
        SkipPlacement(in, 1);
        break;
    case SwfTag::PlaceObject3:
        SkipPlacement(in, 2);
        break;
    case SwfTag::DefineSound:
        in.Skip(2);                                       // id
        in.Skip(in.U8() >> 4 == kMp3Compression ? 6 : 4); // sample count, and samples to skip
        break;
    case SwfTag::StartSound:
        in.Skip(2); // id
        SkipSoundInfo(in);
        break;
    case SwfTag::SoundStreamHead:
    case SwfTag::SoundStreamHead2:
        in.Skip(1); // playback format
        // Kept by the caller for the blocks that follow. Until a head has been read it is 0, and
        // blocks need no fields.
        streamCompression = in.U8() >> 4;
        break;
    case SwfTag::SoundStreamBlock:
        in.Skip(streamCompression == kMp3Compression ? 4 : 0); // sample count, and samples to skip
        break;
    default:
        break;
    }
    return in.Ok();
}

LSwfRecord ReadRecord(ByteReader& in)
{
    // The upper ten bits are the tag and the lower six the length: 0x0040 is ShowFrame with an
    // empty body, 0x09FF is DefineSprite with a long length.
    const uint16_t header = in.U16Le();
    const bool isLong = (header & kLongLength) == kLongLength;
    const uint32_t length = isLong ? in.U32Le() : header & kLongLength;
    return {.tag = SwfTag(header >> 6), .hasLongLength = isLong, .body = in.Bytes(length)};
}

void WriteTag(ByteWriter& out, SwfTag tag, bool isLong, ByteSpan body)
{
    // The short form has room for bodies of up to 62 bytes; a larger one must come with isLong, or
    // its size would spill into the tag bits.
    out.U16Le(size_t(tag) << 6 | (isLong ? kLongLength : body.size()));
    if (isLong)
        out.U32Le(body.size());
    out.Bytes(body);
}

bool IsSound(SwfTag tag)
{
    using enum SwfTag;
    return tag == DefineSound || tag == StartSound || tag == SoundStreamHead || tag == SoundStreamBlock ||
           tag == SoundStreamHead2;
}

bool ReadRecords(ByteReader& in, int depth, std::vector<LSwfRecord>& records)
{
    int frameIndex = 0;
    // Local to one call, so a sprite's sound stream does not affect that of the movie around it.
    int streamCompression = 0;
    while (!in.AtEnd()) {
        // The reference stays valid through the recursion, which adds to record.children and not
        // to this vector.
        LSwfRecord& record = records.emplace_back(ReadRecord(in));
        record.frameIndex = frameIndex;
        if (!HasItsFields(record, streamCompression))
            return false;
        if (record.tag == SwfTag::DefineSprite) {
            ByteReader sprite(record.body);
            sprite.Skip(kSpriteFieldBytes);
            if (depth == kDeepestSprite || !ReadRecords(sprite, depth + 1, record.children))
                return false;
        }
        // Counted after the record has its index, so a ShowFrame belongs to the frame that it
        // completes.
        if (record.tag == SwfTag::ShowFrame)
            ++frameIndex;
        // Inside a sprite, End closes the list and bytes after it are ignored. At the top level,
        // reading goes on to the end of the file.
        if (record.tag == SwfTag::End && depth > 0)
            break;
    }
    return in.Ok();
}

} // namespace

int64_t SwfMovie::GetDurationUs() const
{
    constexpr int kUsualRate = 25 * 256;
    // 48 frames at a rate of 6144, which is 24 per second, give 2,000,000 µs. A rate of 0 counts
    // as 25 per second.
    return int64_t(frameCount) * 1'000'000 * 256 / (frameRate != 0 ? frameRate : kUsualRate);
}

std::optional<SwfMovie> ParseSwf(ByteSpan file)
{
    ByteReader in(file);
    if (in.Text(3) != "FWS")
        return std::nullopt;

    SwfMovie movie;
    movie.version = in.U8();
    in.Skip(4); // file length
    const int bitsPerCoordinate = in.U8() >> 3;
    // The rectangle is a 5-bit width and four coordinates of that width. With 15 bits each that is
    // 65 bits, so 9 bytes, of which the first has been read.
    in.Skip(DivideRoundingUp(5 + 4 * bitsPerCoordinate, 8) - 1); // the rest of the frame's rectangle
    movie.frameRate = in.U16Le();
    movie.frameCount = in.U16Le();
    if (!ReadRecords(in, 0, movie.records))
        return std::nullopt;
    return movie;
}

void WriteSwfRecord(ByteWriter& out, const LSwfRecord& record)
{
    if (record.tag != SwfTag::DefineSprite)
        return WriteTag(out, record.tag, record.hasLongLength, record.body);

    ByteWriter body;
    // The children are written anew instead of copying the body, since leaving out sound at any
    // depth changes the lengths.
    body.Bytes(record.body.first(kSpriteFieldBytes));
    for (const LSwfRecord& child : record.children) {
        if (!IsSound(child.tag))
            WriteSwfRecord(body, child);
    }
    // A long length that was not needed is kept. One that was needed is dropped when the body
    // shrinks: 70 bytes with 20 of sound become 50 and take the short form.
    const bool wasLongByChoice = record.hasLongLength && record.body.size() < kLongLength;
    WriteTag(out, record.tag, wasLongByChoice || body.Size() >= kLongLength, body.Data());
}

} // namespace tolvane
