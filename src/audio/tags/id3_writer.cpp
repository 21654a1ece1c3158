/*
 * Builds ID3 tags from a set of fields and copies an MP3 file with them in place of its old ones.
 * The frames are gathered first, because the tag header in front of them states their size. The
 * copy finds where the old tags end and begin, then writes the new version 2 tag, the bytes
 * between, and the version 1 tag. With empty fields it writes the sound alone.
 */
#include "audio/tags/id3_writer.h"

#include "audio/tags/id3_genres.h"
#include "audio/tags/id3_reader.h"
#include "base/encoding.h"
#include "base/file.h"
#include "base/file_system.h"
#include "base/format.h"
#include "base/text.h"

#include <algorithm>
#include <iterator>

namespace tolvane {
namespace {

constexpr uint8_t kId3v2Version = 3;
constexpr uint8_t kLatin1Text = 0;
constexpr uint8_t kUtf16Text = 1; // with a byte-order mark
constexpr size_t kId3v1TextField = 30;
constexpr size_t kId3v1CommentField = 28; // version 1.1: a zero and the track number follow
constexpr uint8_t kNoId3v1Genre = 255;

// Four bytes of seven bits, highest first, so no byte has its top bit set: 300 becomes 0, 0, 2,
// 44. The value must stay below 2^28.
void SyncSafe(ByteWriter& out, size_t value)
{
    for (int shift = 21; shift >= 0; shift -= 7)
        out.U8(value >> shift & 0x7F);
}

bool FitsLatin1(std::string_view text)
{
    const std::u32string characters = Utf8ToUnicode(text);
    return std::ranges::all_of(characters, [](char32_t character) { return character <= 0xFF; });
}

// ID3v2.3 4.2: an encoding byte and the text. Version 2.3 knows ISO 8859-1 and UTF-16 only.
void TextFrame(ByteWriter& out, std::string_view id, std::string_view text)
{
    if (text.empty())
        return;
    // Built apart, as the frame's size goes before its data.
    ByteWriter data;
    if (FitsLatin1(text)) {
        data.U8(kLatin1Text);
        data.Text(Utf8ToLatin1(text));
    } else {
        data.U8(kUtf16Text);
        // Written low byte first, the mark comes out as FF FE, which tells readers that the units
        // after it are little-endian.
        data.U16Le(0xFEFF);
        for (const char16_t unit : Utf8ToUtf16(text))
            data.U16Le(unit);
    }
    out.Text(id);
    // A plain number here: version 2.3 uses seven-bit bytes for the tag's size only.
    out.U32Be(data.Size());
    out.U16Be(0); // no flags
    out.Bytes(data.Data());
}

// Track 3 of 12 gives "3/12", or "3" with no count. Without a track the text is empty, and
// TextFrame then writes no frame.
std::string TrackText(const Id3TagFields& fields)
{
    if (fields.trackNumber <= 0)
        return {};
    return fields.trackCount > 0 ? FormatString("%d/%d", fields.trackNumber, fields.trackCount)
                                 : FormatString("%d", fields.trackNumber);
}

uint8_t Id3v1Genre(std::string_view genre)
{
    // The position in the table is the genre's number, as ReadId3v1Tags looks it up.
    const auto* found =
        std::ranges::find_if(kId3GenreNames, [&](std::string_view name) { return EqualsNoCase(name, genre); });
    return found == std::end(kId3GenreNames) ? kNoId3v1Genre : uint8_t(found - std::begin(kId3GenreNames));
}

} // namespace

LByteBuffer MakeId3v2Tag(const Id3TagFields& fields)
{
    if (fields.IsEmpty())
        return {};
    ByteWriter frames;
    TextFrame(frames, "TIT2", fields.title);
    TextFrame(frames, "TPE1", fields.artist);
    TextFrame(frames, "TALB", fields.album);
    TextFrame(frames, "TRCK", TrackText(fields));
    TextFrame(frames, "TCON", fields.genre);

    ByteWriter tag;
    tag.Text("ID3");
    tag.U8(kId3v2Version);
    tag.U8(0); // revision
    tag.U8(0); // no unsynchronisation, extended header or experimental frames
    // The ten bytes of the tag header are not counted.
    SyncSafe(tag, frames.Size());
    tag.Bytes(frames.Data());
    return tag.Take();
}

LByteBuffer MakeId3v1Tag(const Id3TagFields& fields)
{
    const auto field = [](ByteWriter& out, std::string_view text, size_t width) {
        // Converted before it is padded, so that the width counts Latin-1 bytes and not those of
        // UTF-8.
        out.PaddedText(Utf8ToLatin1(text), width);
    };
    ByteWriter tag;
    tag.Text("TAG");
    field(tag, fields.title, kId3v1TextField);
    field(tag, fields.artist, kId3v1TextField);
    field(tag, fields.album, kId3v1TextField);
    tag.Zeros(4); // year
    tag.Zeros(kId3v1CommentField);
    tag.U8(0);
    // Kept within one byte; 0 stands for no track.
    tag.U8(uint64_t(std::clamp(fields.trackNumber, 0, 255)));
    tag.U8(Id3v1Genre(fields.genre));
    return tag.Take();
}

bool CopyMp3WithTags(const std::string& from, const std::string& to, const Id3TagFields& fields)
{
    constexpr size_t kId3v1Bytes = 128;
    constexpr size_t kBlockBytes = 1 << 20;
    LBufferedFileReader in(from);
    const std::optional<uint64_t> size = in.IsOpen() ? GetFileSize(from) : std::nullopt;
    if (!size)
        return false;
    const uint64_t start = SkipId3v2Tags(in);
    uint64_t end = *size;
    // The sum keeps the subtraction from wrapping in a short file, and the 128 bytes from reaching
    // into the tags at the start.
    if (end >= start + kId3v1Bytes && AsText(in.ReadBytesAt(end - kId3v1Bytes, 3)) == "TAG")
        end -= kId3v1Bytes;

    FileWriter out(to, FileWriter::Mode::Replace);
    out.Write(MakeId3v2Tag(fields));
    LByteBuffer block;
    for (uint64_t position = start; position < end && out.Ok(); position += block.size()) {
        block = in.ReadBytesAt(position, std::min<uint64_t>(kBlockBytes, end - position));
        // An empty block would leave the position where it is, and the loop would never end.
        if (block.empty())
            return false;
        out.Write(block);
    }
    if (!fields.IsEmpty())
        out.Write(MakeId3v1Tag(fields));
    return out.Close();
}

} // namespace tolvane
