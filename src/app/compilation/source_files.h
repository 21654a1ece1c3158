// The files that users offer: what they are, what their names promise, and the order in which they are taken.
#pragma once

#include "base/file_system.h"

namespace tolvane {

// A path with what is known of it; links are followed.
struct SourceFile {
    std::string path;
    FileInfo info;

    bool IsFolder() const { return info.kind == FileInfo::Kind::Folder; }
};

// The room that a file takes on a disc, in whole sectors; 0 when it is missing.
uint64_t GetRoundedFileSize(const std::string& path);

// When the file was made; its modification time where the volume does not record that.
LDateTime GetFileCreationTime(const SourceFile& file);

// Hidden entries and the leftovers of archives, which are never taken for tracks or titles.
bool IsHiddenFromMediaDiscs(std::string_view name);

// A WavPack correction file whose hybrid file is among `names`: it is read with that file, and is no track of its own.
bool IsCorrectionFileOf(std::string_view name, const LStringList& names);

// Documents, pictures and programs: never a track or a title.
bool HasNonMediaExtension(std::string_view path);
bool HasVideoExtension(std::string_view path);

// The common sound formats, and all that can be read. ".mp4" is neither.
bool HasCommonAudioExtension(std::string_view path);
bool HasAudioExtension(std::string_view path);

// Without regard to case and with numbers by their value: "track9" comes before "Track10". Negative when `a` is first.
int NaturalCompare(std::string_view a, std::string_view b);

void SortNaturally(LStringList& names);

// By the bytes of the last component.
void SortByFileName(LStringList& paths);

} // namespace tolvane
