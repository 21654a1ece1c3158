/*
 * Walks the chunks of an AIFF or AIFF-C file and puts their tags into the metadata. The size in a
 * chunk's header leads to the next one, so the sound is stepped over unread. An ID3 chunk goes to
 * the ID3 reader; the text chunks are matched against a small table.
 */
#include "audio/tags/aiff_tags.h"

#include "audio/tags/id3_reader.h"
#include "audio/tags/tag_text.h"

namespace tolvane {
namespace {

constexpr size_t kFormHeaderBytes = 12;
constexpr size_t kChunkHeaderBytes = 8;

constexpr std::pair<std::string_view, std::string_view> kTextChunks[] = {
    {"NAME", kTagTitle}, {"AUTH", kTagArtist}, {"ANNO", kTagComment}, {"(c) ", "COPYRIGHT"}};

} // namespace

bool ReadAiffTags(LSoundMetadata& metadata, const std::string& path)
{
    LBufferedFileReader file(path);
    const LByteBuffer form = file.ReadBytes(kFormHeaderBytes);
    if (!AsText(form).starts_with("FORM") || !(AsText(form).ends_with("AIFF") || AsText(form).ends_with("AIFC")))
        return false;

    for (uint64_t offset = kFormHeaderBytes;;) {
        const LByteBuffer header = file.ReadBytesAt(offset, kChunkHeaderBytes);
        ByteReader in(header);
        const std::string_view id = in.Text(4);
        const uint64_t size = in.U32Be();
        // A header cut short by the end of the file, or an id that starts with zero, ends the
        // walk.
        if (!in.Ok() || id[0] == '\0')
            return true;
        offset += kChunkHeaderBytes;

        if (EqualsNoCase(id, "ID3 "))
            ReadId3v2Tags(metadata, file, offset);
        for (const auto& [chunkId, tag] : kTextChunks) {
            if (id != chunkId)
                continue;
            const LByteBuffer content = file.ReadBytesAt(offset, size);
            const std::string_view text = ByteReader(content).ZeroPaddedText(content.size());
            metadata.SetIfEmpty(tag, TagTextToUtf8(text));
        }
        // An odd chunk is followed by a pad byte: size 5 moves on by 6.
        offset += size + size % 2;
    }
}

} // namespace tolvane
