// ID3 tags: version 1 at the end of a file, and versions 2.2 to 2.4 anywhere in one.
#pragma once

#include "audio/tags/sound_metadata.h"
#include "base/file.h"
#include "codec/ffmpeg.h"

namespace tolvane {

// The section of what has no common name: other text frames under their ids, and the comments as "comment_count",
// "comment_1_desc", "comment_1_text" and so on.
inline constexpr std::string_view kId3Section = "ID3";

// Each is true when it found a tag. Version 2 replaces what the metadata holds; version 1 only fills gaps.
// A cancel of the task leaves out the frames that follow.
bool ReadMp3FileTags(LSoundMetadata& metadata, const std::string& path, LTaskContext& task);
bool ReadId3v2Tags(LSoundMetadata& metadata, LBufferedFileReader& file, uint64_t offset, LTaskContext& task);
bool ReadId3v2Tags(LSoundMetadata& metadata, LBufferedFileReader& file, uint64_t offset);
bool ReadId3v1Tags(LSoundMetadata& metadata, LBufferedFileReader& file);

// The offset after the version 2 tags at the start of the file.
uint64_t SkipId3v2Tags(LBufferedFileReader& file);

// Opens the file for FFmpeg after the version 2 tags at its start. FFmpeg would read those tags whole, pictures and
// all, though their sizes are all that the sound needs of them.
InputFormatPtr OpenLocalInputAfterId3Tags(const std::string& path);

} // namespace tolvane
