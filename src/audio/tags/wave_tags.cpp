/*
 * Collects the descriptive chunks of a WAVE file in one pass and then merges them into the
 * caller's metadata. The constructor of the reader does all the reading: first the format, for the
 * sample rate, then each chunk in file order. Plain texts gather in m_items, still undecoded,
 * while the ID3 tag and the cue points go to m_embedded, which is UTF-8 already. MergeInto decodes
 * the former to fill gaps and lays the latter over the result.
 */
#include "audio/tags/wave_tags.h"

#include "audio/readers/riff.h"
#include "audio/tags/id3_reader.h"
#include "audio/tags/tag_text.h"
#include "base/format.h"
#include "base/path.h"

namespace tolvane {
namespace {

constexpr size_t kBextBytes = 602;
constexpr size_t kCartBytes = 2048;
constexpr size_t kCuePointBytes = 24;
constexpr size_t kWffRecordBytes = 1028;
constexpr int kWffLockWaitMs = 100;

// No real chunk of text comes near it.
constexpr uint64_t kMaxTextChunkBytes = 16 * 1024 * 1024;

constexpr std::pair<std::string_view, std::string_view> kInfoNames[] = {
    {"IART", kTagArtist},  {"INAM", kTagTitle},    {"IPRD", kTagAlbum},     {"ICRD", kTagDate},
    {"ICMT", kTagComment}, {"ICOP", "COPYRIGHT"},  {"IGNR", kTagGenre},     {"ITRK", kTagTrackNumber},
    {"ISRC", "ISRC"},      {"ISFT", "ENCODER"},    {"ISTR", "ALBUMARTIST"}, {"ISBJ", "CATEGORY"},
    {"CODE", "ENCODEDBY"}, {"bext", "BWFVERSION"},
};

// AES46: the fields with which a "cart" chunk starts.
constexpr std::pair<std::string_view, size_t> kCartTextFields[] = {
    {"CARTVERSION", 4},     {kTagTitle, 64},
    {kTagArtist, 64},       {"CUTID", 64},
    {"CLIENTID", 64},       {"CATEGORY", 64},
    {"CLASSIFICATION", 64}, {"OUTCUE", 64},
    {kTagDate, 10},         {kTagTime, 8},
    {"ENDDATE", 10},        {"ENDTIME", 8},
    {"ENCODEDBY", 64},      {"PRODUCERAPPVERSION", 64},
    {"USERDEF", 64},
};

// A ".wff" file starts with a format record instead of holding a "fmt " chunk.
std::optional<WaveFormat> ReadWffHeader(LBufferedFileReader& file)
{
    if (!LockFileWithRetry(file.GetDescriptor(), LockKind::Shared, kWffLockWaitMs))
        return std::nullopt;
    const std::optional<WaveFormat> format = ParseWaveFormat(file.ReadBytesAt(0, kWffRecordBytes));
    return format && format->tag != 0 ? format : std::nullopt;
}

class LWaveTagReader {
public:
    explicit LWaveTagReader(const std::string& path) : m_file(path)
    {
        // The rate of the cue points is known before they are met, wherever the format stands.
        const auto format = GetFileExtension(path) == ".wff" ? ReadWffHeader(m_file) : ReadWaveFormat(m_file);
        // Without a readable format the rate is 0, and the text chunks are still read.
        m_sampleRate = format ? format->sampleRate : 0;
        VisitWaveChunks(m_file, [this](const RiffChunk& chunk) {
            ReadChunk(chunk);
            return true;
        });
    }

    bool FoundAny() const { return !m_items.empty() || !m_embedded.Tags().empty(); }

    void MergeInto(LSoundMetadata& metadata) const
    {
        // The texts are decoded only now, as a "CSET" chunk may stand after the texts it applies
        // to.
        for (const auto& [name, text] : m_items)
            metadata.SetIfEmpty(name, CodePageToUtf8String(m_codePage, text));
        metadata.Overlay(m_embedded);
    }

private:
    void ReadChunk(const RiffChunk& chunk)
    {
        // Called only in the branches that need it, so chunks of other kinds, such as the samples,
        // are not loaded. What lies past the limit is cut off.
        const auto content = [&] { return m_file.ReadBytesAt(chunk.offset, std::min(chunk.size, kMaxTextChunkBytes)); };
        if (EqualsNoCase(chunk.id, "id3 "))
            ReadId3v2Tags(m_embedded, m_file, chunk.offset);
        else if (chunk.id == "LIST")
            ReadInfoList(content());
        else if (chunk.id == "cue ")
            ReadCuePoints(content());
        else if (chunk.id == "bext" && chunk.size > 0)
            ReadBext(content());
        else if (chunk.id == "cart" && chunk.size > 0)
            ReadCart(content());
        else if (chunk.id == "DISP" && chunk.size == chunk.statedSize)
            ReadDisplayText(content());
        else if (chunk.id == "CSET" && chunk.size == 8)
            m_codePage = ByteReader(content()).U16Le();
    }

    // For the INFO list and "DISP": a later text replaces an earlier one, but an empty text leaves
    // it alone.
    void Replace(std::string_view name, std::string_view text)
    {
        if (!text.empty())
            m_items[std::string(name)] = text;
    }

    // For "bext" and "cart", which give way to INFO and "DISP" in either order: an INFO title that
    // comes first blocks that of "cart", and one that comes later replaces it. Between "bext" and
    // "cart", the first in the file wins.
    void Offer(std::string_view name, std::string_view text)
    {
        if (!m_items.contains(name))
            Replace(name, text);
    }

    // The free text after the fixed part of a chunk, whose padding shows as a blank.
    void OfferRest(std::string_view name, ByteReader& in)
    {
        // Five bytes "hello" without a zero become "hello " with a blank; with a zero among them,
        // or with an even size, nothing is added.
        const size_t size = in.Remaining();
        std::string text(in.ZeroPaddedText(size));
        if (text.size() == size && size % 2 != 0)
            text += ' ';
        Offer(name, text);
    }

    void ReadInfoList(ByteSpan content)
    {
        ByteReader in(content);
        // Lists of other types use the same chunk id, and their entries are no tags.
        if (in.Text(4) != "INFO")
            return;
        while (!in.AtEnd()) {
            const std::string_view id = in.Text(4);
            const uint32_t size = in.U32Le();
            const std::string_view text = in.ZeroPaddedText(size);
            // Entries start at even offsets: a text of 5 bytes is followed by one more that its
            // size does not count.
            in.Skip(size % 2);
            for (const auto& [infoId, name] : kInfoNames) {
                if (id == infoId)
                    Replace(name, text);
            }
        }
    }

    void ReadDisplayText(ByteSpan content)
    {
        constexpr uint32_t kTextType = 1;
        ByteReader in(content);
        if (in.U32Le() == kTextType)
            Replace(kTagTitle, in.ZeroPaddedText(in.Remaining()));
    }

    void ReadCuePoints(ByteSpan content)
    {
        ByteReader in(content);
        const uint32_t count = in.U32Le();
        // The count comes from the file, so the loop also ends where less than a whole record is
        // left. The ids are the places in the list, from 1, and a skipped point still uses up its
        // number.
        for (uint32_t id = 1; id <= count && in.Remaining() >= kCuePointBytes; ++id) {
            // Decoded at once, unlike the other texts, because it goes to m_embedded, which
            // MergeInto does not decode.
            const std::string name = TagTextToUtf8(in.ZeroPaddedText(4));
            in.Skip(4); // position in a playlist
            const bool inData = in.Text(4) == "data";
            const uint64_t chunkAndBlockStart = in.U64Le();
            const uint32_t frame = in.U32Le();
            // Only with both starts at 0 does the frame count from the beginning of the sound. All
            // 24 bytes (4 + 4 + 4 + 8 + 4) are consumed by now, so the next round begins at the
            // next record.
            if (!inData || chunkAndBlockStart != 0)
                continue;
            // The rate must be in place before AddMarker, which drops markers in frames of any
            // other.
            m_embedded.SetMarkerSampleRate(m_sampleRate);
            m_embedded.SetMarkerPositionType(MarkerPositionType::Frames);
            m_embedded.AddMarker({id, name, frame, frame, MarkerPositionType::Frames, m_sampleRate});
        }
    }

    // EBU Tech 3285.
    void ReadBext(LByteBuffer content)
    {
        // A shorter chunk is lengthened to the whole fixed part, so that every field below can be
        // read.
        content.resize(std::max(content.size(), kBextBytes));
        ByteReader in(content);
        // The last byte of these fields is left out even when no zero ends the text: of 256 bytes,
        // at most 255 count.
        Offer(kTagComment, in.ZeroPaddedText(256).substr(0, 255));
        Offer("ORIGINATOR", in.ZeroPaddedText(32).substr(0, 31));
        Offer("REFERENCE", in.ZeroPaddedText(32).substr(0, 31));
        Offer(kTagDate, in.ZeroPaddedText(10));
        Offer(kTagTime, in.ZeroPaddedText(8));
        Offer("TIMEREFLOW", IntToString(in.I32Le()));
        Offer("TIMEREFHIGH", IntToString(in.I32Le()));
        Offer("BWFVERSION", FormatString("%x", in.U16Le()));
        std::string umid;
        // Each byte becomes a decimal number with a comma after it, the last one too: bytes 1 and
        // 2 give "1,2,".
        for (const uint8_t byte : in.Bytes(64))
            umid += IntToString(byte) + ',';
        Offer("UMID", umid);
        // The fields above end at byte 412; the rest of the fixed part is skipped.
        in.Seek(kBextBytes);
        OfferRest("CODINGHISTORY", in);
    }

    void ReadCart(LByteBuffer content)
    {
        constexpr int kPostTimers = 8;
        constexpr size_t kUrlBytes = 1024;

        content.resize(std::max(content.size(), kCartBytes));
        ByteReader in(content);
        for (const auto& [name, width] : kCartTextFields)
            Offer(name, in.ZeroPaddedText(width));
        Offer("LEVELREFERENCE", IntToString(in.U32Le()));
        for (int timer = 1; timer <= kPostTimers; ++timer) {
            // Three of the four bytes are kept. The names count from 1, POSTTIMER1USAGE to
            // POSTTIMER8USAGE.
            Offer(FormatString("POSTTIMER%dUSAGE", timer), in.ZeroPaddedText(4).substr(0, 3));
            Offer(FormatString("POSTTIMER%dVALUE", timer), IntToString(in.U32Le()));
        }
        // The timers end at byte 748, while the URL fills the last 1024 bytes of the fixed part,
        // from byte 1024 on.
        in.Seek(kCartBytes - kUrlBytes);
        Offer("URL", in.ZeroPaddedText(kUrlBytes).substr(0, kUrlBytes - 1));
        OfferRest("TAGTEXT", in);
    }

    LBufferedFileReader m_file;
    int m_sampleRate = 0;
    // Stays so without a "CSET" chunk; the texts then go through TagTextToUtf8, which takes
    // Windows-1252 for what is not UTF-8.
    int m_codePage = kUtf8CodePage;
    LStringMap m_items;        // still in the code page, which may be named after them
    LSoundMetadata m_embedded; // the ID3 tag and the cue points
};

} // namespace

bool ReadWaveTags(LSoundMetadata& metadata, const std::string& path)
{
    const LWaveTagReader reader(path);
    reader.MergeInto(metadata);
    return reader.FoundAny();
}

} // namespace tolvane
