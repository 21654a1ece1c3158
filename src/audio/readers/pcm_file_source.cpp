/*
 * Serves samples straight from the file: a position in frames becomes a count of bytes, which is
 * laid over the extents in order, and the bytes found there are converted to floats. The length is
 * fixed at construction from what the file then holds, and later checks and reads are measured
 * against it. A file known to be cut gets a subclass that plays the same way but ends Corrupt.
 */
#include "audio/readers/pcm_file_source.h"

namespace tolvane {

// FramesInFile reads m_file, m_frameBytes and m_extents, so m_length must stay declared after
// them.
LPcmFileSource::LPcmFileSource(LBufferedFileReader file, PcmFormat format, int sampleRate, int channels,
                               std::vector<PcmExtent> extents)
    : LDecodingSource(sampleRate, channels, MaxAmplitudeOf(format)), m_file(std::move(file)), m_format(format),
      m_frameBytes(BytesPerSample(format) * GetChannels()), m_extents(std::move(extents)), m_length(FramesInFile())
{
    if (!m_file.IsOpen())
        SetState(SoundState::CannotOpen);
}

int64_t LPcmFileSource::FramesInFile() const
{
    const uint64_t fileSize = m_file.Size();
    uint64_t bytes = 0;
    // An extent that begins past the file's end counts 0 bytes instead of wrapping round. In a
    // file of 1000 bytes, one at 44 of the default size counts 956, or 239 frames of 4 bytes.
    for (const PcmExtent& extent : m_extents)
        bytes += std::min(extent.size, fileSize - std::min(fileSize, extent.offset));
    return static_cast<int64_t>(bytes / m_frameBytes);
}

SoundCheck LPcmFileSource::CheckWholeFile(LTaskContext&)
{
    if (FramesInFile() >= GetLength())
        return SoundCheck::Passed;
    SetState(SoundState::Corrupt);
    return SoundCheck::Failed;
}

int64_t LPcmFileSource::Decode(int64_t first, float* out, int64_t frames)
{
    m_bytes.resize(frames * m_frameBytes);
    MutableByteSpan wanted = m_bytes;
    uint64_t skip = first * m_frameBytes;
    for (const PcmExtent& extent : m_extents) {
        // With extents of 100 and 200 bytes and 120 to skip, the first extent takes 100 and gives
        // nothing, and the second is read from its byte 20.
        const uint64_t skipped = std::min(skip, extent.size);
        const size_t count = std::min<uint64_t>(wanted.size(), extent.size - skipped);
        skip -= skipped;
        if (count == 0)
            continue;
        // Past the reader's buffer, which may be older than what a writer has put there.
        if (ReadAllAt(m_file.GetDescriptor(), extent.offset + skipped, wanted.first(count)) != count) {
            // The end of a file that was cut short, or an error of the disk.
            SetState(m_file.Size() < extent.offset + skipped + count ? SoundState::Corrupt : SoundState::CannotOpen);
            return 0;
        }
        wanted = wanted.subspan(count);
    }
    PcmToFloatSamples(m_format, out, m_bytes.data(), frames * GetChannels());
    return frames;
}

namespace {

class LCutPcmFileSource final : public LPcmFileSource {
public:
    using LPcmFileSource::LPcmFileSource;

    SoundCheck CheckWholeFile(LTaskContext&) override
    {
        SetState(SoundState::Corrupt);
        return SoundCheck::Failed;
    }

private:
    int64_t Decode(int64_t first, float* out, int64_t frames) override
    {
        const int64_t decoded = LPcmFileSource::Decode(first, out, frames);
        // Set after decoding, so that the last frames are still handed over.
        if (first + decoded >= GetLength())
            SetState(SoundState::Corrupt);
        return decoded;
    }
};

} // namespace

LSoundSource MakePcmFileSource(LBufferedFileReader file, PcmFormat format, int sampleRate, int channels,
                               std::vector<PcmExtent> extents, bool isCut)
{
    if (!isCut)
        return LSoundSource::Make<LPcmFileSource>(std::move(file), format, sampleRate, channels, std::move(extents));
    LSoundSource cut =
        LSoundSource::Make<LCutPcmFileSource>(std::move(file), format, sampleRate, channels, std::move(extents));
    return cut->GetLength() > 0 ? cut : LSoundSource::MakeNull(SoundState::Corrupt);
}

} // namespace tolvane
