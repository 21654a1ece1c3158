// Where our WAVE files keep their samples, for the writer and for a reader that follows it.
#pragma once

#include <cstdint>

namespace tolvane::wav {

inline constexpr uint64_t kHeaderBytes = 46;
inline constexpr uint64_t kChunkHeaderBytes = 8;

// The first "data" chunk fills what a RIFF size can describe; further ones follow outside the form.
inline constexpr uint64_t kFirstChunkBytes = 0xFFFFFFD8;
inline constexpr uint64_t kFurtherChunkBytes = 0xFFFFFFF0;

// The size of the first chunk while the file is being written.
inline constexpr uint64_t kOpenChunkBytes = kFirstChunkBytes + 1;

inline constexpr uint16_t kIntegerPcmTag = 1;

// The number of further chunks that so many bytes of samples take.
constexpr uint64_t FurtherChunkCount(uint64_t dataBytes)
{
    return dataBytes <= kFirstChunkBytes ? 0 : (dataBytes - kFirstChunkBytes - 1) / kFurtherChunkBytes + 1;
}

// The file offset at which so many bytes of samples end.
constexpr uint64_t EndOfData(uint64_t dataBytes)
{
    return kHeaderBytes + dataBytes + FurtherChunkCount(dataBytes) * kChunkHeaderBytes;
}

} // namespace tolvane::wav
