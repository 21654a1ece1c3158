// The headers and indexes of an AVI file with the OpenDML 1.02 extensions.
#pragma once

#include "base/bytes.h"
#include "video/output/stages.h"

namespace tolvane::avi {

inline constexpr size_t kChunkHeaderBytes = 8;
inline constexpr size_t kSuperIndexCapacity = 1000;
inline constexpr size_t kStandardIndexCapacity = 15'000;
inline constexpr size_t kLegacyIndexEntryBytes = 16;

struct Chunk {
    uint64_t position = 0; // of its header
    uint32_t size = 0;     // without header and padding
    bool isKeyFrame = false;
    bool isVideo = false;
};

struct SuperIndexEntry {
    uint64_t position = 0;
    uint32_t size = 0;
    uint32_t duration = 0;
};

struct Stream {
    bool isVideo = false;
    LByteBuffer format; // BITMAPINFOHEADER or WAVEFORMATEX, with what follows it
    LRational unit;     // in seconds, of a frame or of a byte of sound
    uint64_t length = 0;
    uint32_t largestChunk = 0;
    std::vector<Chunk> unindexed;
    std::vector<SuperIndexEntry> superIndex;
};

// What the header says about the first RIFF chunk.
struct FileSummary {
    LSize pictureSize;
    uint64_t frames = 0;
    uint64_t mediaEnd = 0; // where its legacy index starts
    uint64_t end = 0;
    bool isExtended = false; // "AVIX" chunks follow; without them the OpenDML parts are labelled as junk
};

std::string_view ChunkId(bool isVideo);

LByteBuffer MakeH264Format(const LImageFormat& image);

// The bytes of one chunk of MP3 sound.
size_t Mp3BlockSize(const AudioStreamParams& params);
LByteBuffer MakeMp3Format(const AudioStreamParams& params);

// Everything in front of the first media chunk. Its size depends on the streams' formats alone.
LByteBuffer MakeHeaders(const FileSummary& file, const Stream& video, const Stream* audio);

// The start of an "AVIX" chunk of that size, up to its first media chunk.
LByteBuffer MakeExtensionHeader(uint64_t totalBytes);

LByteBuffer MakeStandardIndex(const Stream& stream); // of its unindexed chunks
LByteBuffer MakeLegacyIndex(std::span<const Chunk> chunks);

} // namespace tolvane::avi
