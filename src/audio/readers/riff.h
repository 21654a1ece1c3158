// The chunk structure of RIFF WAVE files, for the sound reader and the tag reader.
#pragma once

#include "base/file.h"

#include <functional>

namespace tolvane {

struct RiffChunk {
    std::string id;
    uint64_t offset = 0;     // of its data
    uint64_t size = 0;       // cut to what the file holds
    uint64_t statedSize = 0; // as in its header; for a size left open, up to the chunks that follow it in the form
    bool isWide = false;     // stated in 64 bits, where a size cannot be left open by a value of its own
};

// Returns whether the walk goes on.
using ChunkVisitor = std::function<bool(const RiffChunk& chunk)>;

// Visits the chunks of every WAVE form in the file, in order, until told to stop; none when it is no such file. A file
// may hold millions, so none is kept: each reader keeps those that it uses. The size of a form is not believed, since
// it is wrong in streamed files and cannot be right above 4 GB, except to end a chunk inside it whose size was left
// open. An RF64 file states the sizes of its form and its samples in 64 bits, and a Wave64 file those of every chunk;
// their chunks are visited by the same names.
void VisitWaveChunks(LBufferedFileReader& file, const ChunkVisitor& visit);

// Whether the file begins with the header of a WAVE form, of RIFF, RF64 or Wave64, whatever follows it.
bool StartsAsWaveFile(LBufferedFileReader& file);

struct WaveFormat {
    uint16_t tag = 0; // of the sub-format, where the format is WAVE_FORMAT_EXTENSIBLE
    int channels = 0;
    int sampleRate = 0;
    int blockAlign = 0;
    int bitsPerSample = 0;
};

// Reads a WAVEFORMATEX record.
std::optional<WaveFormat> ParseWaveFormat(ByteSpan bytes);
// Of the first "fmt " chunk, or of the one given.
std::optional<WaveFormat> ReadWaveFormat(LBufferedFileReader& file);
std::optional<WaveFormat> ReadWaveFormat(LBufferedFileReader& file, const RiffChunk& chunk);

} // namespace tolvane
