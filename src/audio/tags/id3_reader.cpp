#include "audio/tags/id3_reader.h"

#include "audio/tags/id3_genres.h"
#include "audio/tags/tag_text.h"
#include "base/date_time.h"
#include "base/encoding.h"
#include "base/format.h"

#include <algorithm>
#include <zlib.h>

namespace tolvane {
namespace {

constexpr size_t kTagHeaderBytes = 10;
constexpr size_t kId3v1Bytes = 128;
constexpr size_t kLanguageBytes = 3;
constexpr size_t kDateLength = 10;

constexpr struct FrameName {
    std::string_view id;
    std::string_view version22Id;
    std::string_view tag; // for the frames that are nothing but its text
} kFrameNames[] = {
    {"TIT2", "TT2", kTagTitle},
    {"TPE1", "TP1", kTagArtist},
    {"TPE2", "TP2", "ALBUMARTIST"},
    {"TALB", "TAL", kTagAlbum},
    {"TRCK", "TRK", kTagTrackNumber},
    {"TPOS", "", "DISKNUMBER"},
    {"TLEN", "TLE", "LENGTH"},
    {"TBPM", "TBP", "BPM"},
    {"TCOM", "TCM", "COMPOSER"},
    {"TIT1", "TT1", "CATEGORY"},
    {"TPUB", "TPB", "PRODUCER"},
    {"TCOP", "TCR", "COPYRIGHT"},
    {"TSSE", "TSS", "ENCODER"},
    {"TENC", "TEN", "ENCODEDBY"},
    {"TSRC", "", "ISRC"},
    {"TDEN", "", "ENCODINGTIME"},
    {"TMED", "", "MEDIA"},
    {"TCON", "TCO"},
    {"TYER", "TYE"},
    {"TDAT", "TDA"},
    {"TIME", "TIM"},
    {"PCNT", "CNT"},
    {"POPM", "POP"},
    {"COMM", "COM"},
    {"WXXX", "WXX"},
};

const FrameName* FindFrameName(std::string_view id)
{
    for (const FrameName& row : kFrameNames) {
        if (row.id == id || row.version22Id == id)
            return &row;
    }
    return nullptr;
}

enum class TextEncoding : uint8_t { Latin1, Utf16WithMark, Utf16BigEndian, Utf8 };

// The bytes up to a terminator of that width, which is taken too, or up to the end.
ByteSpan ReadTerminated(ByteReader& in, size_t width)
{
    const ByteSpan rest = in.Rest();
    size_t length = 0;
    while (in.Remaining() >= width && in.BigEndian(width) != 0)
        length += width;
    if (in.Remaining() < width)
        in.Skip(in.Remaining());
    return rest.first(length);
}

std::string ReadText(ByteReader& in, TextEncoding encoding)
{
    if (encoding == TextEncoding::Latin1)
        return Latin1ToUtf8(AsText(ReadTerminated(in, 1)));
    if (encoding == TextEncoding::Utf8)
        return TagTextToUtf8(AsText(ReadTerminated(in, 1)));

    const ByteSpan text = ReadTerminated(in, 2);
    if (encoding == TextEncoding::Utf16BigEndian)
        return Utf16ToUtf8(text, std::endian::big);
    if (AsText(text).starts_with("\xFE\xFF"))
        return Utf16ToUtf8(text.subspan(2), std::endian::big);
    return Utf16ToUtf8(text.subspan(AsText(text).starts_with("\xFF\xFE") ? 2 : 0), std::endian::little);
}

void MergeId3Year(LSoundMetadata& metadata, std::string_view year)
{
    const std::string date = metadata.Get(kTagDate);
    const bool hasDay = date.size() > 4 && ParseDateTime(date, "00:00:00").value_or(0) > 0;
    metadata.Set(kTagDate, CutUtf8(std::string(year) + (hasDay ? date.substr(4) : "-01-01"), kDateLength));
}

void SetGenre(LSoundMetadata& metadata, std::string text)
{
    if (text.starts_with('(') && !text.starts_with("((")) {
        const int64_t number = ParseNumber(std::string_view(text).substr(1));
        if (number >= 0 && number < std::ssize(kId3GenreNames))
            return metadata.Set(kTagGenre, kId3GenreNames[number]);
    }
    text.erase(std::unique(text.begin(), text.end(), [](char a, char b) { return a == '(' && b == '('; }), text.end());
    if (!text.empty())
        metadata.Set(kTagGenre, text);
}

void SetTextFrame(LSoundMetadata& metadata, std::string_view id, const std::string& text)
{
    if (id == "TCON") {
        SetGenre(metadata, text);
    } else if (id == "TYER") {
        if (!text.empty())
            MergeId3Year(metadata, CutUtf8(text, 4));
    } else if (id == "TDAT") { // DDMM
        const std::string date = metadata.Get(kTagDate);
        const std::string_view year = date.empty() ? "0000" : CutUtf8(date, 4);
        if (text.size() == 4)
            metadata.Set(kTagDate, FormatString("%s-%s-%s", year, text.substr(2), text.substr(0, 2)));
    } else if (id == "TIME") { // HHMM
        if (text.size() == 4)
            metadata.Set(kTagTime, FormatString("%s:%s:00", text.substr(0, 2), text.substr(2)));
    } else if (id == "TDRC") { // yyyy-MM-ddTHH:mm:ss
        metadata.SetIfEmpty(kTagDate, text.substr(0, kDateLength));
        if (text.size() > kDateLength + 1)
            metadata.SetIfEmpty(kTagTime, text.substr(kDateLength + 1, 8));
        metadata.Set(id, text, kId3Section);
    } else if (const FrameName* name = FindFrameName(id)) {
        metadata.Set(name->tag, text);
    } else {
        metadata.Set(id, text, kId3Section);
    }
}

// A tag of a few megabytes can hold a million comments, and a disc shows at most one of a track: the first few are
// kept, as the markers are.
constexpr int64_t kMostComments = 99;

void ReadComment(LSoundMetadata& metadata, ByteReader& in, TextEncoding encoding)
{
    in.Skip(kLanguageBytes);
    const std::string description = ReadText(in, encoding);
    const int64_t number = ParseNumber(metadata.Get("comment_count", kId3Section)) + 1;
    if (in.AtEnd() || number > kMostComments)
        return;
    metadata.Set("comment_count", IntToString(number), kId3Section);
    metadata.Set(FormatString("comment_%d_desc", number), description, kId3Section);
    metadata.Set(FormatString("comment_%d_text", number), ReadText(in, encoding), kId3Section);
}

void ReadLyrics(LSoundMetadata& metadata, ByteReader& in, TextEncoding encoding)
{
    in.Skip(kLanguageBytes);
    ReadText(in, encoding); // description
    if (!in.AtEnd())
        metadata.Set("LYRICS", ReadText(in, encoding));
}

void ReadUrl(LSoundMetadata& metadata, ByteReader& in, TextEncoding encoding)
{
    ReadText(in, encoding); // description
    if (!in.AtEnd())
        metadata.Set("URL", ReadText(in, TextEncoding::Latin1));
}

// Our own frame: pairs of a name and a time in milliseconds.
void ReadCuePoints(LSoundMetadata& metadata, ByteReader& in, TextEncoding encoding)
{
    for (std::string name = ReadText(in, encoding); !in.AtEnd(); name = ReadText(in, encoding)) {
        const int64_t position = ParseNumber(ReadText(in, encoding));
        metadata.AddMarker({metadata.GetFreeMarkerId(), name, position, position});
    }
}

void ReadNumberFrame(LSoundMetadata& metadata, std::string_view id, ByteReader& in)
{
    const bool isRating = id == "POPM";
    if (isRating)
        ReadTerminated(in, 1); // e-mail address
    const int32_t number = isRating ? in.U8() : in.I32Be();
    if (in.Ok())
        metadata.Set(isRating ? "RATING" : "PLAYCOUNT", IntToString(number));
}

void ReadFrame(LSoundMetadata& metadata, std::string_view id, ByteSpan content)
{
    ByteReader in(content);
    if (id == "POPM" || id == "PCNT")
        return ReadNumberFrame(metadata, id, in);

    const auto encoding = static_cast<TextEncoding>(in.U8());
    if (encoding > TextEncoding::Utf8 || in.AtEnd())
        return;
    if (id == "COMM")
        ReadComment(metadata, in, encoding);
    else if (id == "USLT")
        ReadLyrics(metadata, in, encoding);
    else if (id == "WXXX")
        ReadUrl(metadata, in, encoding);
    else if (id == "QCUE")
        ReadCuePoints(metadata, in, encoding);
    else if (id.starts_with('T') && id != "TXXX")
        SetTextFrame(metadata, id, ReadText(in, encoding));
}

uint32_t ReadSyncSafe(ByteReader& in)
{
    uint32_t value = 0;
    for (const uint8_t byte : in.Bytes(4))
        value = (value << 7) + byte;
    return value;
}

// Tag flags.
constexpr uint8_t kUnsynchronised = 0x80;
constexpr uint8_t kExtendedHeader = 0x40; // in version 2.2, compression of a kind that was never defined
constexpr uint8_t kFooter = 0x10;         // version 2.4

struct TagHeader {
    int version = 0;
    uint8_t flags = 0;
    uint64_t end = 0;       // of the frames
    uint64_t footerEnd = 0; // of the whole tag
    // ID3v2.4 structure 3.1: neither version byte is 0xFF, and each byte of the size has its top bit clear.
    bool wellFormed = false;
};

std::optional<TagHeader> ReadTagHeader(LBufferedFileReader& file, uint64_t offset)
{
    const LByteBuffer bytes = file.ReadBytesAt(offset, kTagHeaderBytes);
    ByteReader in(bytes);
    const bool isTag = in.Text(3) == "ID3";
    TagHeader header{.version = in.U8()};
    const uint8_t revision = in.U8();
    header.flags = in.U8();
    header.end = offset + kTagHeaderBytes + ReadSyncSafe(in);
    header.footerEnd = header.end + (header.version == 4 && (header.flags & kFooter) ? kTagHeaderBytes : 0);
    if (!isTag || !in.Ok())
        return std::nullopt;
    header.wellFormed = header.version != 0xFF && revision != 0xFF &&
                        std::none_of(bytes.end() - 4, bytes.end(), [](uint8_t byte) { return byte & 0x80; });
    return header;
}

// Every 0xFF 0x00 was written for a lone 0xFF, so that no player takes the tag for sound.
LByteBuffer Resynchronise(ByteSpan bytes)
{
    LByteBuffer out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        out.push_back(bytes[i]);
        if (bytes[i] == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == 0)
            ++i;
    }
    return out;
}

// zlib, as frames are compressed. A frame's text is short, so more than this is not read.
std::optional<LByteBuffer> Inflate(ByteSpan bytes)
{
    constexpr size_t kMostBytes = 16 * 1024 * 1024;
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    LByteBuffer out;
    int result = Z_OK;
    while (result == Z_OK && out.size() < kMostBytes) {
        const size_t done = out.size();
        out.resize(std::min(kMostBytes, std::max<size_t>(4 * bytes.size(), 2 * done + 256)));
        stream.next_out = out.data() + done;
        stream.avail_out = static_cast<uInt>(out.size() - done);
        result = inflate(&stream, Z_NO_FLUSH);
        out.resize(out.size() - stream.avail_out);
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END ? std::optional(std::move(out)) : std::nullopt;
}

struct Id3v2FrameHeader {
    std::string id;
    uint8_t flags = 0; // the second byte, of the frame's format
    uint32_t size = 0;
};

size_t FrameHeaderBytes(int version)
{
    return version == 2 ? 6 : 10;
}

// Empty at the padding, or where the frames are damaged.
std::optional<Id3v2FrameHeader> ReadFrameHeader(ByteSpan bytes, int version, uint64_t room)
{
    ByteReader in(bytes);
    std::string_view id = in.Text(version == 2 ? 3 : 4);
    const uint32_t size = version == 2 ? in.U24Be() : version == 3 ? in.U32Be() : ReadSyncSafe(in);
    const uint8_t flags = version == 2 ? 0 : uint8_t(in.U16Be());
    const bool isId = std::all_of(id.begin(), id.end(), [](char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z'); });
    if (!in.Ok() || !isId || size > room - std::min<uint64_t>(room, FrameHeaderBytes(version)))
        return std::nullopt;
    if (const FrameName* name = FindFrameName(id))
        id = name->id;
    return Id3v2FrameHeader{std::string(id), flags, size};
}

// The frames of a tag, read from the file as they are asked for, so that a picture of any size is stepped over
// without being read. Only a tag of version 2.2 or 2.3 that is unsynchronised as a whole is read at once.
class TagFrames {
public:
    TagFrames(LBufferedFileReader& file, uint64_t start, uint64_t end, bool resynchronise)
        : m_file(file), m_start(start), m_size(end - start)
    {
        if (resynchronise) {
            m_body = Resynchronise(file.ReadBytesAt(start, m_size));
            m_size = m_body->size();
        }
    }

    uint64_t Size() const { return m_size; }

    LByteBuffer Read(uint64_t offset, uint64_t count)
    {
        count = std::min(count, m_size - std::min(offset, m_size));
        if (!m_body)
            return m_file.ReadBytesAt(m_start + offset, count);
        const auto first = m_body->begin() + static_cast<ptrdiff_t>(offset);
        return LByteBuffer(first, first + static_cast<ptrdiff_t>(count));
    }

private:
    LBufferedFileReader& m_file;
    uint64_t m_start;
    uint64_t m_size;
    std::optional<LByteBuffer> m_body;
};

// The frame's own bytes, with what its flags add taken off and undone; none for a frame that is encrypted or
// damaged. Version 2.3 keeps its flags in the order compression, encryption, grouping; 2.4 in the reverse order
// with unsynchronisation and a data length added.
std::optional<LByteBuffer> UnpackFrame(const Id3v2FrameHeader& frame, ByteSpan content, int version,
                                       bool tagUnsynchronised)
{
    ByteReader in(content);
    bool compressed = false;
    if (version == 3) {
        compressed = frame.flags & 0x80;
        in.Skip(compressed ? 4 : 0); // the size once inflated
        if (frame.flags & 0x40)
            return std::nullopt;
        in.Skip(frame.flags & 0x20 ? 1 : 0); // group
    } else if (version == 4) {
        compressed = frame.flags & 0x08;
        in.Skip(frame.flags & 0x40 ? 1 : 0); // group
        if (frame.flags & 0x04)
            return std::nullopt;
        in.Skip(frame.flags & 0x01 ? 4 : 0); // the size once undone
    }
    if (!in.Ok())
        return std::nullopt;
    const ByteSpan rest = in.Rest();
    const bool unsynchronised = version == 4 && ((frame.flags & 0x02) || tagUnsynchronised);
    LByteBuffer bytes = unsynchronised ? Resynchronise(rest) : LByteBuffer(rest.begin(), rest.end());
    return compressed ? Inflate(bytes) : std::optional(std::move(bytes));
}

// A tag of a few megabytes holds hundreds of thousands of small frames.
constexpr uint64_t kFramesPerCancelCheck = 1024;

} // namespace

bool ReadMp3FileTags(LSoundMetadata& metadata, const std::string& path, LTaskContext& task)
{
    LBufferedFileReader file(path);
    const bool hasVersion2 = ReadId3v2Tags(metadata, file, 0, task);
    return ReadId3v1Tags(metadata, file) || hasVersion2;
}

bool ReadId3v2Tags(LSoundMetadata& metadata, LBufferedFileReader& file, uint64_t offset)
{
    LSilentTaskContext task;
    return ReadId3v2Tags(metadata, file, offset, task);
}

bool ReadId3v2Tags(LSoundMetadata& metadata, LBufferedFileReader& file, uint64_t offset, LTaskContext& task)
{
    const std::optional<TagHeader> tag = ReadTagHeader(file, offset);
    if (!tag || tag->version < 2 || tag->version > 4)
        return false;
    if (tag->version == 2 && (tag->flags & kExtendedHeader))
        return true;

    const bool unsynchronised = tag->flags & kUnsynchronised;
    // In version 2.4 frame by frame, before that the whole tag at once.
    TagFrames frames(file, offset + kTagHeaderBytes, tag->end, unsynchronised && tag->version < 4);
    uint64_t position = 0;
    if (tag->flags & kExtendedHeader && tag->version > 2) {
        const LByteBuffer sizeBytes = frames.Read(0, 4);
        ByteReader in(sizeBytes);
        const uint32_t size = tag->version == 3 ? in.U32Be() : ReadSyncSafe(in);
        position =
            tag->version == 3 ? 4 + uint64_t{size} : std::max<uint32_t>(size, 4); // version 4 counts its size too
    }
    const size_t headerBytes = FrameHeaderBytes(tag->version);
    for (uint64_t count = 0; position < frames.Size(); ++count) {
        if (count % kFramesPerCancelCheck == 0 && task.IsCancelled())
            break;
        const std::optional<Id3v2FrameHeader> frame =
            ReadFrameHeader(frames.Read(position, headerBytes), tag->version, frames.Size() - position);
        if (!frame)
            break;
        const uint64_t contentStart = position + headerBytes;
        position = contentStart + frame->size;
        if (frame->id == "APIC" || frame->id == "PIC") // pictures are large, and of no use here
            continue;
        const LByteBuffer content = frames.Read(contentStart, frame->size);
        if (const std::optional<LByteBuffer> unpacked = UnpackFrame(*frame, content, tag->version, unsynchronised))
            ReadFrame(metadata, frame->id, *unpacked);
    }
    return true;
}

bool ReadId3v1Tags(LSoundMetadata& metadata, LBufferedFileReader& file)
{
    if (file.Size() < kId3v1Bytes)
        return false;
    const LByteBuffer bytes = file.ReadBytesAt(file.Size() - kId3v1Bytes, kId3v1Bytes);
    ByteReader in(bytes);
    if (bytes.size() != kId3v1Bytes || in.Text(3) != "TAG")
        return false;

    const auto readField = [&](std::string_view tag, size_t width) {
        metadata.SetIfEmpty(tag, CutUtf8(Windows1252ToUtf8(in.ZeroPaddedText(width)), width));
    };
    readField(kTagTitle, 30);
    readField(kTagArtist, 30);
    readField(kTagAlbum, 30);
    const std::string year = Windows1252ToUtf8(in.ZeroPaddedText(4));
    if (!year.empty() && metadata.Get(kTagDate).empty())
        MergeId3Year(metadata, year);
    readField(kTagComment, 29);

    const bool commentEndsEarly = bytes[in.Position() - 1] == 0; // version 1.1 makes room for the track that way
    const uint8_t track = in.U8();
    if (commentEndsEarly && track != 0)
        metadata.SetIfEmpty(kTagTrackNumber, IntToString(track));
    if (const uint8_t genre = in.U8(); genre < std::size(kId3GenreNames))
        metadata.SetIfEmpty(kTagGenre, kId3GenreNames[genre]);
    return true;
}

uint64_t SkipId3v2Tags(LBufferedFileReader& file)
{
    uint64_t offset = 0;
    for (std::optional<TagHeader> tag; (tag = ReadTagHeader(file, offset)) && tag->wellFormed;)
        offset = tag->footerEnd;
    return offset;
}

InputFormatPtr OpenLocalInputAfterId3Tags(const std::string& path)
{
    LBufferedFileReader file(path);
    return OpenLocalInput(path, nullptr, SkipId3v2Tags(file));
}

} // namespace tolvane
