#include "audio/tags/media_tags.h"

#include "audio/tags/id3_reader.h"
#include "audio/tags/tag_text.h"
#include "codec/ffmpeg.h"

namespace tolvane {
namespace {

// FFmpeg gives the tags of most containers its own names, and leaves the others as they were stored; its look-up
// ignores case.
constexpr std::pair<std::string_view, std::string_view> kTagNames[] = {
    {"title", kTagTitle},
    {"artist", kTagArtist},
    {"album", kTagAlbum},
    {"album_artist", "ALBUMARTIST"},
    {"albumartist", "ALBUMARTIST"},
    {"genre", kTagGenre},
    {"date", kTagDate},
    {"track", kTagTrackNumber},
    {"tracknumber", kTagTrackNumber},
    {"disc", "DISKNUMBER"},
    {"comment", kTagComment},
    {"composer", "COMPOSER"},
    {"copyright", "COPYRIGHT"},
    {"isrc", "ISRC"},
};

bool ReadDictionary(LSoundMetadata& metadata, const AVDictionary* dictionary)
{
    bool found = false;
    for (const auto& [key, tag] : kTagNames) {
        if (const AVDictionaryEntry* entry = av_dict_get(dictionary, std::string(key).c_str(), nullptr, 0)) {
            metadata.SetIfEmpty(tag, TagTextToUtf8(entry->value));
            found = true;
        }
    }
    return found;
}

} // namespace

bool ReadMediaFileTags(LSoundMetadata& metadata, const std::string& path, LTaskContext& task)
{
    const FFmpegTaskScope scope(task);
    LBufferedFileReader file(path);
    LSoundMetadata id3;
    bool found = ReadId3v2Tags(id3, file, 0, task);
    for (const auto& [name, value] : id3.Tags())
        metadata.SetIfEmpty(name, value);

    const InputFormatPtr input = OpenLocalInputAfterId3Tags(path);
    if (!input)
        return found;
    // Ogg and Opus keep their comments with the stream, the other containers with the file.
    found = ReadDictionary(metadata, input->metadata) || found;
    const int sound = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (sound >= 0)
        found = ReadDictionary(metadata, input->streams[sound]->metadata) || found;
    return found;
}

} // namespace tolvane
