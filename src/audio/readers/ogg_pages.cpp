/*
 * Walks an Ogg file page by page from a given offset and checks the stated size and the CRC of
 * each page. The table of segments in the header gives the page's size, by which the page is read
 * whole, summed and stepped over. The walk stops at the first page that is cut or damaged, and
 * what the pages before it gave is kept, provided that they all carry one serial.
 */
#include "audio/readers/ogg_pages.h"

#include "base/bytes.h"

#include <algorithm>

extern "C" {
#include <libavutil/crc.h>
}

namespace tolvane {
namespace {

constexpr size_t kPageHeaderBytes = 27;
constexpr size_t kCrcOffset = 22;
constexpr int64_t kNoGranule = -1; // no packet ends on the page

// The tags that a tagger may append to any file.
bool StartsWithTag(std::string_view bytes)
{
    static constexpr std::string_view kTagMarks[] = {"ID3", "TAG", "APETAGEX", "LYRICSBEGIN"};
    return std::ranges::any_of(kTagMarks, [&](std::string_view mark) { return bytes.starts_with(mark); });
}

} // namespace

OggPages ReadOggPages(LBufferedFileReader& file, uint64_t start)
{
    OggPages pages;
    const AVCRC* crcTable = av_crc_get_table(AV_CRC_32_IEEE);
    std::optional<uint32_t> serial;
    bool oneStream = true;
    for (uint64_t offset = start; offset < file.Size();) {
        // 255 is the most segments that one byte can count, so this read takes in the longest
        // table.
        const LByteBuffer header = file.ReadBytesAt(offset, kPageHeaderBytes + 255);
        const std::string_view text = AsText(header);
        if (!text.starts_with("OggS")) {
            if (std::string_view("OggS").starts_with(text)) // the file ends inside the capture pattern
                pages.cut = true;
            else
                pages.damaged = !StartsWithTag(text);
            break;
        }
        // The count of segments is the header's last byte, so the first test must come before the
        // second reads it.
        if (header.size() < kPageHeaderBytes || header.size() < kPageHeaderBytes + header[kPageHeaderBytes - 1]) {
            pages.cut = true;
            break;
        }
        const size_t segments = header[kPageHeaderBytes - 1];
        uint64_t bodyBytes = 0;
        // Segments of 255, 255 and 10 bytes make a page of 27 + 3 + 520 = 550 bytes.
        for (size_t segment = 0; segment < segments; ++segment)
            bodyBytes += header[kPageHeaderBytes + segment];
        const uint64_t pageBytes = kPageHeaderBytes + segments + bodyBytes;
        if (pageBytes > file.Size() - offset) {
            pages.cut = true;
            break;
        }

        LByteBuffer page = file.ReadBytesAt(offset, pageBytes);
        ByteReader fields(page);
        fields.Skip(6); // the capture pattern, the version and the flags
        const auto granule = static_cast<int64_t>(fields.U64Le());
        const uint32_t pageSerial = fields.U32Le();
        fields.Skip(4); // the page's number
        // FFmpeg's CRC of this polynomial keeps its bytes reversed, as if the field were big-endian.
        const uint32_t statedCrc = fields.U32Be();
        if (!fields.Ok() || page.size() != pageBytes) {
            pages.cut = true;
            break;
        }
        // The CRC is reckoned with its own field as zeros, so the stated one has to be read before
        // this.
        std::fill_n(page.begin() + kCrcOffset, 4, 0);
        if (av_crc(crcTable, 0, page.data(), page.size()) != statedCrc) {
            pages.damaged = true;
            break;
        }
        oneStream = oneStream && serial.value_or(pageSerial) == pageSerial;
        serial = pageSerial;
        if (granule != kNoGranule)
            pages.lastGranule = granule;
        offset += pageBytes;
    }
    if (!oneStream)
        pages.lastGranule.reset();
    return pages;
}

} // namespace tolvane
