/*
 * Turns texts into CD-TEXT packs and packs back into texts. Encoding cuts each text to a limit in
 * Latin-1, lays the texts end to end over the packs, lowers the limit until the packs fit, and
 * closes with the size information, which counts the packs before it. Decoding sorts the packs
 * into blocks, one for each language, and names the languages only when all packs are read. The
 * encoder writes block 0; the decoder takes up to eight blocks.
 */
#include "burn/device/cd_text.h"

#include "base/encoding.h"
#include "burn/crc16.h"
#include "burn/device/cd_format.h"

#include <array>

namespace tolvane {
namespace {

enum class PackType : uint8_t { Title = 0x80, Performer = 0x81, Genre = 0x87, SizeInformation = 0x8F };

constexpr size_t kPayloadSize = 12;
constexpr size_t kCheckedSize = 16;
constexpr size_t kMostBlocks = 8;
constexpr size_t kSizeInformationPacks = 3;
constexpr size_t kMostTextPacks = 256 - kSizeInformationPacks; // the sequence number is one byte
constexpr size_t kLongestText = 160;
constexpr size_t kLanguagesOffset = 28; // in the size information
constexpr uint8_t kDoubleByte = 0x80;
constexpr std::string_view kGenreNotDefined{"\0\1", 2}; // the code that comes before a genre's name
constexpr std::string_view kSameAsBefore = "\t";

struct Language {
    std::string_view name;
    uint8_t code;
};

// EBU Tech 3258, appendix 1.
constexpr Language kLanguages[] = {{"ca", 0x03}, {"da", 0x07}, {"de", 0x08}, {"es", 0x0A}, {"fr", 0x0F},
                                   {"is", 0x14}, {"it", 0x15}, {"nl", 0x1D}, {"nb", 0x1E}, {"no", 0x1E},
                                   {"pt", 0x21}, {"fi", 0x27}, {"sv", 0x28}};

uint16_t CheckSum(ByteSpan pack)
{
    return uint16_t(~Crc16V41(pack.first(kCheckedSize)));
}

class PackWriter {
public:
    size_t Count() const { return m_packs.Size() / kCdTextPackSize; }
    LByteBuffer Take() { return m_packs.Take(); }

    // The texts run on from pack to pack. Each pack names the text that its first character belongs to, and how
    // many characters of that came before.
    void AddTexts(PackType type, const LStringList& texts)
    {
        std::string stream;
        std::vector<size_t> starts;
        for (const std::string& text : texts) {
            starts.push_back(stream.size());
            stream += text + '\0';
        }
        for (size_t offset = 0; offset < stream.size(); offset += kPayloadSize) {
            // The last text that starts at or before the offset owns the pack's first character.
            // An album "Blue" and a track "Long Way Home" start at 0 and 5 of 19 bytes, so the
            // pack at 12 names track 1 with 7 characters before it. The count stops at 15, as 16
            // would spill into the block number and look like the start of a text.
            const size_t track = std::ranges::upper_bound(starts, offset) - starts.begin() - 1;
            Add(type, track, std::min<size_t>(offset - starts[track], 15), std::string_view(stream).substr(offset));
        }
    }

    void AddSizeInformation(size_t trackCount, uint8_t language)
    {
        // The record counts its own packs too, so it is complete before the first of them is
        // added. Its 4 leading bytes, 16 counts and 8 last sequence numbers end at 28, where the
        // languages begin.
        m_counts.back() = kSizeInformationPacks;
        ByteWriter record;
        record.U8(0); // ISO 8859-1
        record.U8(1); // the first track
        record.U8(trackCount);
        record.U8(0); // no copyright is asserted
        record.Bytes(m_counts);
        record.U8(Count() + kSizeInformationPacks - 1); // each block's last sequence number
        record.PadTo(kLanguagesOffset);
        record.U8(language);
        record.PadTo(kSizeInformationPacks * kPayloadSize);
        for (size_t i = 0; i < kSizeInformationPacks; ++i)
            Add(PackType::SizeInformation, i, 0, AsText(record.Data()).substr(i * kPayloadSize));
    }

private:
    void Add(PackType type, size_t track, size_t position, std::string_view payload)
    {
        const size_t sequenceNumber = Count();
        m_packs.U8(uint8_t(type));
        m_packs.U8(track);
        m_packs.U8(sequenceNumber);
        m_packs.U8(position);
        m_packs.PaddedText(payload, kPayloadSize);
        m_packs.U16Be(CheckSum(m_packs.Data().last(kCheckedSize)));
        ++m_counts[uint8_t(type) & 0x0F];
    }

    ByteWriter m_packs;
    std::array<uint8_t, 16> m_counts{};
};

std::string ToDiscText(std::string_view text, size_t longest)
{
    // Cut after the conversion, so that the limit counts characters of one byte each and splits no
    // UTF-8 sequence.
    std::string latin1 = Utf8ToLatin1(Trim(text)).substr(0, longest);
    // A zero would end the text early and shift those after it to the wrong tracks, and a lone tab
    // would be read as a repeat of the text before.
    std::ranges::replace_if(
        latin1, [](char c) { return uint8_t(c) < ' '; }, ' ');
    return latin1;
}

PackWriter PackTexts(const CdText& text, size_t longest)
{
    PackWriter packs;
    for (const PackType type : {PackType::Title, PackType::Performer}) {
        LStringList texts;
        for (const CdTextEntry& entry : text.entries)
            texts.push_back(ToDiscText(type == PackType::Title ? entry.title : entry.performer, longest));
        // Empty texts stay in the list, as a text's place in it is its track number. A type
        // without any text takes no packs.
        if (!std::ranges::all_of(texts, &std::string::empty))
            packs.AddTexts(type, texts);
    }
    if (!text.genre.empty())
        packs.AddTexts(PackType::Genre, {std::string(kGenreNotDefined) + ToDiscText(text.genre, longest)});
    return packs;
}

// The packs of one language.
class BlockReader {
public:
    void Add(PackType type, size_t track, bool startsText, std::string_view payload)
    {
        if (type == PackType::Title)
            AddTexts(&CdTextEntry::title, track, startsText, payload);
        else if (type == PackType::Performer)
            AddTexts(&CdTextEntry::performer, track, startsText, payload);
        else if (type == PackType::Genre)
            m_genre += payload;
    }

    bool IsEmpty() const { return m_entries.empty() && m_genre.empty(); }

    CdText Finish(uint8_t language) const
    {
        ByteReader genre(AsBytes(m_genre));
        genre.Skip(kGenreNotDefined.size());
        CdText text{language, Latin1ToUtf8(genre.ZeroPaddedText(genre.Remaining()))};
        CdTextEntry last;
        for (const CdTextEntry& entry : m_entries) {
            for (const auto field : {&CdTextEntry::title, &CdTextEntry::performer})
                last.*field = entry.*field == kSameAsBefore ? last.*field : Latin1ToUtf8(entry.*field);
            text.entries.push_back(last);
        }
        return text;
    }

private:
    void AddTexts(std::string CdTextEntry::*field, size_t track, bool startsText, std::string_view payload)
    {
        // Each zero moves on to the next track, so only the first piece can continue a text from
        // an earlier pack. Padding gives empty pieces, which add no entries; track numbers over 99
        // add none either.
        for (const std::string_view piece : Split(payload, '\0')) {
            if (!piece.empty() && track <= cd::kMaxTracks) {
                m_entries.resize(std::max(m_entries.size(), track + 1));
                std::string& text = m_entries[track].*field;
                text = (startsText ? std::string() : text) + std::string(piece);
            }
            ++track;
            startsText = true;
        }
    }

    std::vector<CdTextEntry> m_entries;
    std::string m_genre;
};

} // namespace

uint8_t GetCdTextLanguage(std::string_view languageCode)
{
    const Language* language = std::ranges::find(kLanguages, languageCode, &Language::name);
    return language != std::end(kLanguages) ? language->code : kCdTextEnglish;
}

LByteBuffer EncodeCdText(const CdText& text, size_t* shortenedTo)
{
    size_t longest = kLongestText;
    PackWriter packs = PackTexts(text, longest);
    // Each round cuts the full texts anew, so those within the limit stay whole. With 100 titles
    // and 100 performers of 30 characters and no genre, the limit ends at 14: 1500 bytes of each
    // type take 250 packs in all, where a limit of 15 would take 268.
    while (packs.Count() > kMostTextPacks && longest > 0)
        packs = PackTexts(text, --longest);
    if (shortenedTo && longest < kLongestText)
        *shortenedTo = longest;
    if (packs.Count() > 0)
        packs.AddSizeInformation(text.entries.size() - 1, text.language);
    return packs.Take();
}

std::vector<CdText> DecodeCdText(ByteSpan packs)
{
    // One reader for each block number: once the double-byte bit is ruled out, the upper half of
    // the position is at most 7. A position of 0x23 means block 2, three characters into a text.
    std::array<BlockReader, kMostBlocks> blocks;
    std::array<uint8_t, kMostBlocks> languages;
    languages.fill(kCdTextEnglish);
    for (; packs.size() >= kCdTextPackSize; packs = packs.subspan(kCdTextPackSize)) {
        ByteReader in(packs);
        const auto type = PackType(in.U8());
        const size_t track = in.U8();
        in.Skip(1); // the sequence number
        const uint8_t position = in.U8();
        const ByteSpan payload = in.Bytes(kPayloadSize);
        // Some drives check the sum themselves and hand over zeros in its place.
        if (const uint16_t sum = in.U16Be(); sum != 0 && sum != CheckSum(packs))
            continue;
        // The third pack of the size information holds bytes 24 to 35 of the record, and the
        // languages are the last eight of these.
        if (type == PackType::SizeInformation && track == kLanguagesOffset / kPayloadSize)
            std::ranges::copy(payload.last(kMostBlocks), languages.begin());
        else if (!(position & kDoubleByte))
            blocks[position >> 4].Add(type, track, (position & 0x0F) == 0, AsText(payload));
    }

    std::vector<CdText> texts;
    for (size_t i = 0; i < kMostBlocks; ++i) {
        if (!blocks[i].IsEmpty())
            texts.push_back(blocks[i].Finish(languages[i]));
    }
    return texts;
}

LByteBuffer SpreadOverSubChannels(ByteSpan packs)
{
    LByteBuffer symbols;
    for (ByteReader in(packs); !in.AtEnd();) {
        // Three bytes make four symbols, so a pack makes 24. The bytes 80 00 01 become 20 00 00
        // 01.
        const uint32_t bits = in.U24Be();
        for (const int shift : {18, 12, 6, 0})
            symbols.push_back(bits >> shift & 0x3F);
    }
    return symbols;
}

} // namespace tolvane
