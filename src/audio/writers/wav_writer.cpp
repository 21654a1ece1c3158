/*
 * Writes integer PCM WAVE files of any length, and can go on after the first frames of an existing
 * one. The position of each write follows from the frames written so far, through the layout
 * functions, so no file position is kept. Samples past the first "data" chunk go into further
 * chunks, whose headers are written with size 0 as they begin. Until Finish puts in the real
 * sizes, the main header holds the open size.
 */
#include "audio/writers/wav_writer.h"

#include "audio/sources/sample_conversion.h"
#include "audio/writers/wav_layout.h"
#include "base/descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

using namespace wav;

// Long enough to outlast someone who only tests for a lock.
constexpr int kLockWaitMs = 100;

class LWavFileWriter final : public LSoundWriterBase {
public:
    // The file is opened without emptying it, so that frames can be kept and a file whose lock is
    // refused is left as it was. The frame size uses the corrected GetChannels, not the argument,
    // and so is never 0 as a divisor.
    LWavFileWriter(const std::string& path, int sampleRate, int channels, int sampleBytes, int64_t framesToKeep)
        : LSoundWriterBase(sampleRate, channels), m_sampleBytes(sampleBytes), m_frameBytes(sampleBytes * GetChannels()),
          m_file(open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666))
    {
        if (!m_file || !LockFileWithRetry(m_file.Get(), LockKind::Shared, kLockWaitMs)) {
            m_file.Close();
            SetFailed();
            return;
        }
        // What is kept is limited to what the file holds. Its old header is not consulted: the
        // samples are taken to have the layout and format asked for here.
        SetFramesWritten(std::clamp<int64_t>(framesToKeep, 0, FramesInFile()));
        if (!WriteHeader(kOpenChunkBytes) || !CutAfterData())
            SetFailed();
    }

    // Closed here, as Finish of this class can no longer be reached from the base destructor.
    // After an earlier Close this does nothing.
    ~LWavFileWriter() override { Close(); }

    void Truncate(int64_t frames) override
    {
        if (frames > GetFramesWritten())
            return;
        SetFramesWritten(std::max<int64_t>(frames, 0));
        if (!CutAfterData())
            SetFailed();
    }

private:
    uint64_t DataBytes() const { return GetFramesWritten() * m_frameBytes; }
    bool CutAfterData() const { return ftruncate(m_file.Get(), static_cast<off_t>(EndOfData(DataBytes()))) == 0; }

    int64_t FramesInFile() const
    {
        struct stat status = {};
        // Should this fail, the size stays 0 and so does the answer. The division drops a partial
        // frame: 10 bytes of sound at 4 bytes a frame count as 2 frames.
        fstat(m_file.Get(), &status);
        const uint64_t bytes = std::max<uint64_t>(status.st_size, kHeaderBytes) - kHeaderBytes;
        return static_cast<int64_t>((bytes - FurtherChunkCount(bytes) * kChunkHeaderBytes) / m_frameBytes);
    }

    bool WriteBlock(const float* samples, int64_t frames) override
    {
        ByteSpan bytes = Convert(samples, frames * GetChannels());
        const uint64_t written = DataBytes();
        const uint64_t chunks = FurtherChunkCount(written);
        // What still fits in the current chunk. It is 0 when that chunk is exactly full, and the
        // whole block then goes behind a new header.
        const uint64_t room = kFirstChunkBytes + chunks * kFurtherChunkBytes - written;
        const uint64_t offset = EndOfData(written);
        if (bytes.size() <= room)
            return WriteAllAt(m_file.Get(), offset, bytes);
        // With 100 bytes of room, a block of 300 puts 100 at the offset, a header of 8 bytes at
        // offset + 100 and the other 200 at offset + 108.
        return WriteAllAt(m_file.Get(), offset, bytes.first(room)) && WriteFurtherChunkHeader(chunks, 0) &&
               WriteAllAt(m_file.Get(), offset + room + kChunkHeaderBytes, bytes.subspan(room));
    }

    // The result points into m_buffer and holds until the next call.
    ByteSpan Convert(const float* samples, size_t count)
    {
        m_buffer.resize(count * m_sampleBytes);
        if (m_sampleBytes == 1)
            FloatToUnsigned8Samples(m_buffer.data(), samples, count);
        else if (m_sampleBytes == 2)
            FloatToInt16Samples(reinterpret_cast<int16_t*>(m_buffer.data()), samples, count);
        else if (m_sampleBytes == 3)
            FloatToInt24Samples(m_buffer.data(), samples, count);
        else
            FloatToInt32Samples(reinterpret_cast<int32_t*>(m_buffer.data()), samples, count);
        return m_buffer;
    }

    bool Finish() override
    {
        // A block that failed is not in this total, so the sizes never cover it.
        const uint64_t total = DataBytes();
        bool ok = WriteHeader(std::min(total, kFirstChunkBytes));
        for (uint64_t chunk = 0; chunk < FurtherChunkCount(total); ++chunk) {
            const uint64_t rest = total - kFirstChunkBytes - chunk * kFurtherChunkBytes;
            ok = ok && WriteFurtherChunkHeader(chunk, std::min(rest, kFurtherChunkBytes));
        }
        // Chunks are padded to an even length, and the padding is not part of the stated size: 3
        // bytes of sound state 3 and get a zero after them.
        if (total % 2 != 0) {
            constexpr uint8_t kPadding[] = {0};
            ok = ok && WriteAllAt(m_file.Get(), EndOfData(total), kPadding);
        }
        return m_file.Close() && ok;
    }

    bool WriteHeader(uint64_t firstChunkBytes) const
    {
        ByteWriter out;
        out.Text("RIFF");
        // The form without its own 8 header bytes, so 38 more than the samples. For the open size
        // this is 0xFFFFFFD9 + 38 = 0xFFFFFFFF, the most that the field can hold.
        out.U32Le(firstChunkBytes + kHeaderBytes - kChunkHeaderBytes);
        out.Text("WAVEfmt ");
        // With the two bytes for the extra size, which make the header 12 + 8 + 18 + 8 = 46 bytes
        // long.
        out.U32Le(18);
        out.U16Le(kIntegerPcmTag);
        out.U16Le(GetChannels());
        out.U32Le(GetSampleRate());
        out.U32Le(GetSampleRate() * m_frameBytes);
        out.U16Le(m_frameBytes);
        out.U16Le(m_sampleBytes * 8);
        out.U16Le(0); // no extra format bytes
        out.Text("data");
        out.U32Le(firstChunkBytes);
        return WriteAllAt(m_file.Get(), 0, out.Data());
    }

    bool WriteFurtherChunkHeader(uint64_t index, uint64_t bytes) const
    {
        ByteWriter out;
        out.Text("data");
        out.U32Le(bytes);
        // Chunks that are exactly full do not yet count the next one, so this offset is right
        // behind their samples, where the new header belongs.
        return WriteAllAt(m_file.Get(), EndOfData(kFirstChunkBytes + index * kFurtherChunkBytes), out.Data());
    }

    uint64_t m_sampleBytes;
    uint64_t m_frameBytes;
    Descriptor m_file;
    LByteBuffer m_buffer;
};

} // namespace

LSoundWriter CreateWavFileWriter(const std::string& path, int sampleRate, int channels, int bitsPerSample,
                                 int64_t framesToKeep)
{
    // Rounded up to whole bytes and kept within 1 to 4: 20 bits take 3 bytes, 64 bits become 4,
    // and 0 becomes 1.
    const int sampleBytes = std::clamp((bitsPerSample + 7) / 8, 1, 4);
    return LSoundWriter::Make<LWavFileWriter>(path, sampleRate, channels, sampleBytes, framesToKeep);
}

} // namespace tolvane
