#include "audio/readers/wav_reader.h"

#include "audio/readers/ffmpeg_source.h"
#include "audio/readers/pcm_file_source.h"
#include "audio/readers/riff.h"
#include "audio/writers/wav_layout.h"
#include "base/file_system.h"

namespace tolvane {
namespace {

constexpr uint16_t kFloatTag = 3;
constexpr uint16_t kALawTag = 6;
constexpr uint16_t kULawTag = 7;

// Writers that cannot know the length state a size from here up, or 0.
constexpr uint32_t kLeastOpenSize = 0xFFFFFF01;

// Writers that cannot seek back state a size just under 2 GB in place of the length: sox 0x7FFFF000, and others
// 0x7FFFFFFF. A file shorter than that is not known to be cut; one that states more than that means it.
constexpr uint64_t kLeastPlaceholderSize = 0x7FFF0000;
constexpr uint64_t kMostPlaceholderSize = 0x7FFFFFFF;

bool IsPlaceholder(const RiffChunk& data)
{
    return !data.isWide && data.statedSize >= kLeastPlaceholderSize && data.statedSize <= kMostPlaceholderSize;
}

// How far a file of ours that is still being written is followed: a terabyte.
constexpr int kMaxFurtherChunks = 256;

std::optional<PcmFormat> ChoosePcmFormat(const WaveFormat& format)
{
    constexpr PcmFormat kIntegers[] = {PcmFormat::U8, PcmFormat::S16Le, PcmFormat::S24Le, PcmFormat::S32Le};
    // Some writers keep 24 bits in four bytes, which only the block alignment tells.
    const int bytes = std::max((format.bitsPerSample + 7) / 8,
                               format.blockAlign == 4 * format.channels && format.bitsPerSample > 16 ? 4 : 1);
    if (format.tag == wav::kIntegerPcmTag && bytes <= 4)
        return kIntegers[bytes - 1];
    if (format.tag == kFloatTag && (bytes == 4 || bytes == 8))
        return bytes == 4 ? PcmFormat::Float32Le : PcmFormat::Float64Le;
    if (format.tag == kALawTag || format.tag == kULawTag)
        return format.tag == kALawTag ? PcmFormat::ALaw : PcmFormat::ULaw;
    return std::nullopt;
}

// Samples of no bits would be read as bytes, and sound as noise. Other readers refuse them too, whatever the block
// alignment says; one that is 0, or too small for the bits, is left to the bits as they do.
bool HasPossibleSampleSize(const WaveFormat& format)
{
    const bool isPcm = format.tag == wav::kIntegerPcmTag || format.tag == kFloatTag;
    return !isPcm || (format.bitsPerSample > 0 && format.bitsPerSample <= 64);
}

// Of the chunks that a file holds, those that its sound is read by.
struct WaveLayout {
    std::optional<WaveFormat> format; // of the first "fmt " chunk
    std::optional<RiffChunk> data;    // the first "data" chunk
    std::vector<PcmExtent> extents;   // of it and the "data" chunks that follow it directly, where they hold any
    RiffChunk lastData;               // the last of those
    bool dataIsLast = false;          // no chunk follows the first "data" chunk
    RiffChunk last;                   // of all chunks
};

bool IsOpenEnded(const WaveLayout& layout)
{
    const RiffChunk& data = *layout.data;
    if (data.statedSize != 0)
        return !data.isWide && data.statedSize >= kLeastOpenSize && data.statedSize <= UINT32_MAX &&
               data.statedSize != wav::kFirstChunkBytes;
    // A sound that really is empty may be followed by other chunks, which then fit the file.
    return layout.dataIsLast || layout.last.size != layout.last.statedSize;
}

WaveLayout ReadWaveLayout(LBufferedFileReader& file)
{
    WaveLayout layout;
    bool formatSeen = false;
    bool inDataRun = false;
    VisitWaveChunks(file, [&](const RiffChunk& chunk) {
        if (chunk.id == "fmt " && !formatSeen) {
            formatSeen = true;
            layout.format = ReadWaveFormat(file, chunk);
        }
        layout.dataIsLast = false;
        inDataRun = chunk.id == "data" && (!layout.data || inDataRun);
        if (inDataRun) {
            if (!layout.data) {
                layout.data = chunk;
                layout.dataIsLast = true;
            }
            if (chunk.size > 0 || layout.extents.empty())
                layout.extents.push_back({chunk.offset, chunk.size});
            layout.lastData = chunk;
        }
        layout.last = chunk;
        return true;
    });
    return layout;
}

std::vector<PcmExtent> OpenEndedExtents(const RiffChunk& data)
{
    if (data.statedSize != wav::kOpenChunkBytes)
        return {{data.offset}};
    std::vector<PcmExtent> extents = {{data.offset, wav::kFirstChunkBytes}};
    for (int i = 0; i < kMaxFurtherChunks; ++i) {
        const PcmExtent last = extents.back();
        extents.push_back({last.offset + last.size + wav::kChunkHeaderBytes, wav::kFurtherChunkBytes});
    }
    return extents;
}

// The length follows the file, which grows for as long as its writer holds a lock on it.
class LOpenEndedWavSource final : public LPcmFileSource {
public:
    LOpenEndedWavSource(std::string path, LBufferedFileReader file, PcmFormat pcm, const WaveFormat& format,
                        const RiffChunk& data)
        : LPcmFileSource(std::move(file), pcm, format.sampleRate, format.channels, OpenEndedExtents(data)),
          m_path(std::move(path))
    {}

    int64_t GetLength() const override { return FramesInFile(); }
    bool IsGrowing() const override { return IsFileLocked(m_path); }

private:
    std::string m_path;
};

class LTempWavSource final : public LSoundFilter {
public:
    LTempWavSource(const LSoundSource& inner, std::string path) : LSoundFilter(inner), m_path(std::move(path)) {}
    ~LTempWavSource() override { DeleteFile(m_path); }

private:
    std::string m_path;
};

} // namespace

LSoundSource OpenWavFile(const std::string& path)
{
    LBufferedFileReader file(path);
    if (!file.IsOpen())
        return LSoundSource::MakeNull(SoundState::CannotOpen);

    WaveLayout layout = ReadWaveLayout(file);
    const std::optional<WaveFormat>& format = layout.format;
    if (!format || !layout.data || !HasPossibleSampleSize(*format))
        return LSoundSource::MakeNull(StartsAsWaveFile(file) ? SoundState::Corrupt : SoundState::UnknownFormat);
    const std::optional<PcmFormat> pcm = ChoosePcmFormat(*format);
    if (!pcm)
        return LSoundSource::MakeNull(SoundState::UnsupportedCodec);

    if (IsOpenEnded(layout))
        return LSoundSource::Make<LOpenEndedWavSource>(path, std::move(file), *pcm, *format, *layout.data);

    // A last frame that lacks a byte or two, or a missing pad byte, loses no sound.
    const RiffChunk& last = layout.lastData;
    const uint64_t frameBytes = std::max<uint64_t>(1, BytesPerSample(*pcm) * uint64_t(format->channels));
    const bool isCut = last.size / frameBytes < last.statedSize / frameBytes && !IsPlaceholder(last);
    return MakePcmFileSource(std::move(file), *pcm, format->sampleRate, format->channels, std::move(layout.extents),
                             isCut);
}

LSoundSource OpenTempWavFile(const std::string& path)
{
    LSoundSource source = OpenWavFile(path);
    if (source->GetState() == SoundState::UnsupportedCodec) {
        LSilentTaskContext task;
        source = CreateExtAudioFileSource(task, path);
    }
    return DeleteFileWithSource(source, path);
}

LSoundSource DeleteFileWithSource(const LSoundSource& source, const std::string& path)
{
    if (source.IsUsable())
        return LSoundSource::Make<LTempWavSource>(source, path);
    DeleteFile(path);
    return source;
}

} // namespace tolvane
