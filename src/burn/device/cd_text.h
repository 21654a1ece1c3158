// CD-TEXT: the titles and performers in the lead-in of an audio CD (MMC-3 annex J).
#pragma once

#include "base/bytes.h"

#include <string>
#include <vector>

namespace tolvane {

inline constexpr uint8_t kCdTextEnglish = 0x09;
inline constexpr size_t kCdTextPackSize = 18;

struct CdTextEntry {
    std::string title;
    std::string performer;
};

// The texts in one language, as UTF-8.
struct CdText {
    uint8_t language = kCdTextEnglish;
    std::string genre;
    std::vector<CdTextEntry> entries; // the album, then the tracks by their numbers
};

// The CD-TEXT code of a two-letter language; English for one that ISO 8859-1 cannot write.
uint8_t GetCdTextLanguage(std::string_view languageCode);

// No packs when there is no text. When the texts do not all fit, the longest are shortened, to the length that
// `shortenedTo` then gives.
LByteBuffer EncodeCdText(const CdText& text, size_t* shortenedTo = nullptr);

// Damaged packs and double-byte languages are passed over.
std::vector<CdText> DecodeCdText(ByteSpan packs);

// Packs as the lead-in holds them in sub-channels R to W: six bits to a byte.
LByteBuffer SpreadOverSubChannels(ByteSpan packs);

} // namespace tolvane
