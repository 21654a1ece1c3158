// The families of disc types, and the volume label that is remembered for each.
#pragma once

#include "burn/compilation_type.h"

#include <cstdint>
#include <string>

namespace tolvane {

// Audio also covers the MP3 discs: what the three have in common is a list of tracks.
enum class DiscKind { Audio, Video, Data };

// In the order of the main window's list.
enum class DataFileSystem { IsoJoliet = 0, Hybrid = 1, Udf = 2 };

inline constexpr size_t kMaxAudioCdTracks = 99;
inline constexpr int64_t kShortestTrackMs = 4000;
inline constexpr uint64_t kLargestIsoFileBytes = 0xFFFF'FFFF;
inline constexpr size_t kMaxLabelBytes = 16;
inline constexpr std::string_view kDefaultLabel = "Label";
inline constexpr std::string_view kProjectExtension = ".tvp";

DiscKind GetDiscKind(CompilationType type);
bool IsMp3Disc(CompilationType type);

// False for a number that names nothing that can be compiled. The unused numbers among the data types are such.
bool IsCompilableType(CompilationType type);

// IsoJoliet for what is no data type.
DataFileSystem GetDataFileSystem(CompilationType type);
CompilationType GetDataDiscType(MediaClass mediaClass, DataFileSystem fileSystem);

// An audio CD and the HD DVDs remember none: theirs is empty.
void SaveDiscLabelForType(CompilationType type, std::string_view label);
std::string LoadSavedDiscLabel(CompilationType type);

} // namespace tolvane
