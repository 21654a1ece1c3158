// Uncompressed samples that lie in one or more stretches of a file: the common part of the WAVE, raw and store readers.
#pragma once

#include "audio/sources/sample_conversion.h"
#include "audio/sources/sound_source.h"
#include "base/file.h"

namespace tolvane {

struct PcmExtent {
    uint64_t offset = 0;
    uint64_t size = UINT64_MAX; // what the file does not hold is left out
};

class LPcmFileSource : public LDecodingSource {
public:
    // A frame may straddle two extents.
    LPcmFileSource(LBufferedFileReader file, PcmFormat format, int sampleRate, int channels,
                   std::vector<PcmExtent> extents = {{}});

    int64_t GetLength() const override { return m_length; }
    // The samples need no decoding: what can be found is that the file has become shorter since it was opened.
    SoundCheck CheckWholeFile(LTaskContext& task) override;

protected:
    int64_t FramesInFile() const;
    int64_t Decode(int64_t first, float* out, int64_t frames) override;

private:
    LBufferedFileReader m_file;
    PcmFormat m_format;
    uint64_t m_frameBytes;
    std::vector<PcmExtent> m_extents;
    int64_t m_length;
    LByteBuffer m_bytes;
};

// A file that was cut short is as long as the sound that it holds, and reading that to its end leaves the source
// Corrupt, as a lossless file whose sound is not all there must be. One that holds no whole frame is Corrupt at once.
LSoundSource MakePcmFileSource(LBufferedFileReader file, PcmFormat format, int sampleRate, int channels,
                               std::vector<PcmExtent> extents, bool isCut);

} // namespace tolvane
