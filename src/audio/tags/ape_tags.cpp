#include "audio/tags/ape_tags.h"

#include "audio/tags/tag_text.h"

namespace tolvane {
namespace {

constexpr uint64_t kFooterBytes = 32;
constexpr uint64_t kId3v1Bytes = 128;
constexpr uint32_t kMostTagBytes = 16 * 1024 * 1024;
constexpr uint32_t kKindMask = 0x06; // of an item's flags: 0 text, 1 binary, 2 a link
constexpr uint32_t kTextItem = 0;
// A tag of 16 MiB holds a million items of a few bytes.
constexpr uint32_t kItemsPerCancelCheck = 1024;

// The keys ignore case. The other names follow those of the metadata.
constexpr std::pair<std::string_view, std::string_view> kItemNames[] = {
    {"Title", kTagTitle},     {"Artist", kTagArtist},   {"Album", kTagAlbum},       {"Album Artist", "ALBUMARTIST"},
    {"Genre", kTagGenre},     {"Year", kTagDate},       {"Track", kTagTrackNumber}, {"Disc", "DISKNUMBER"},
    {"Comment", kTagComment}, {"Composer", "COMPOSER"}, {"Copyright", "COPYRIGHT"}, {"ISRC", "ISRC"},
};

std::optional<uint64_t> FindFooter(LBufferedFileReader& file)
{
    for (const uint64_t after : {uint64_t{0}, kId3v1Bytes}) {
        if (file.Size() < kFooterBytes + after)
            break;
        const uint64_t footer = file.Size() - after - kFooterBytes;
        if (AsText(file.ReadBytesAt(footer, 8)) == "APETAGEX")
            return footer;
    }
    return std::nullopt;
}

} // namespace

bool ReadApeTags(LSoundMetadata& metadata, LBufferedFileReader& file, LTaskContext& task)
{
    const std::optional<uint64_t> footer = FindFooter(file);
    if (!footer)
        return false;
    const LByteBuffer footerBytes = file.ReadBytesAt(*footer + 8, kFooterBytes - 8);
    ByteReader fields(footerBytes);
    fields.Skip(4);                       // version
    const uint32_t size = fields.U32Le(); // of the items and the footer
    const uint32_t count = fields.U32Le();
    if (!fields.Ok() || size < kFooterBytes || size > kMostTagBytes || size - kFooterBytes > *footer)
        return false;

    const LByteBuffer items = file.ReadBytesAt(*footer - (size - kFooterBytes), size - kFooterBytes);
    ByteReader in(items);
    for (uint32_t i = 0; i < count && in.Ok() && !in.AtEnd(); ++i) {
        if (i % kItemsPerCancelCheck == 0 && task.IsCancelled())
            break;
        const uint32_t valueBytes = in.U32Le();
        const uint32_t flags = in.U32Le();
        const ByteSpan rest = in.Rest();
        const std::string_view key =
            in.Text(static_cast<size_t>(std::find(rest.begin(), rest.end(), 0) - rest.begin()));
        in.Skip(1); // the zero after the key
        const ByteSpan value = in.Bytes(valueBytes);
        if (!in.Ok() || (flags & kKindMask) != kTextItem)
            continue;
        for (const auto& [itemKey, tag] : kItemNames) {
            if (EqualsNoCase(key, itemKey)) // a list of values is parted by zeros; the first is enough here
                metadata.SetIfEmpty(tag, TagTextToUtf8(ByteReader(value).ZeroPaddedText(value.size())));
        }
    }
    return true;
}

} // namespace tolvane
