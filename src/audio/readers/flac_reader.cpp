#include "audio/readers/flac_reader.h"

#include "audio/effects/sound_effects.h"
#include "audio/readers/flac_frame.h"
#include "audio/readers/md5.h"
#include "audio/tags/id3_reader.h"
#include "base/bits.h"
#include "base/file.h"

#include <algorithm>
#include <memory>

namespace tolvane {
namespace {

using flac::FrameDecoder;

constexpr size_t kBlockHeaderBytes = 4;
constexpr size_t kReadBytes = 128 * 1024;
constexpr size_t kUsualFrameBytes = 32 * 1024;
constexpr size_t kMaxFrameBytes = 16 * 1024 * 1024;

// The smallest frame: a header, a subframe of one constant for each channel, and the CRC. It holds 65536 samples.
constexpr uint64_t kLeastFrameBytes = 8;
constexpr int64_t kMostFrameSamples = 65536;

// A seek narrows its search down to this and decodes the rest.
constexpr uint64_t kSeekPrecisionBytes = 32 * 1024;
constexpr int64_t kFramesWorthSeeking = 65536;

constexpr std::string_view kMarker = "fLaC";
constexpr uint8_t kLastBlock = 0x80;
constexpr uint8_t kStreamInfoType = 0;

// RFC 9639 8.1: the marker at `offset`. Leaves the file at the first frame.
std::optional<flac::StreamInfo> ReadMetadata(LBufferedFileReader& file, uint64_t offset)
{
    if (AsText(file.ReadBytesAt(offset, kMarker.size())) != kMarker)
        return std::nullopt;

    std::optional<flac::StreamInfo> info;
    for (uint8_t kind = 0; !(kind & kLastBlock);) {
        const LByteBuffer header = file.ReadBytes(kBlockHeaderBytes);
        ByteReader in(header);
        kind = in.U8();
        const uint32_t size = in.U24Be();
        const bool isStreamInfo = (kind & ~kLastBlock) == kStreamInfoType;
        if (!in.Ok() || isStreamInfo == info.has_value()) // it comes first, and only once
            return std::nullopt;
        if (isStreamInfo)
            info = flac::ParseStreamInfo(file.ReadBytes(flac::kStreamInfoBytes));
        else
            file.Skip(size);
    }
    return file.Tell() <= file.Size() ? info : std::nullopt;
}

// Whether the file at `offset` begins as FLAC does, with its marker, or with a STREAMINFO block in its place that
// describes a stream: then it is one whose marker was damaged.
bool IsFlacFile(LBufferedFileReader& file, uint64_t offset)
{
    constexpr int kLeastBlockSize = 16;
    const LByteBuffer start = file.ReadBytesAt(offset, kMarker.size() + kBlockHeaderBytes + flac::kStreamInfoBytes);
    if (AsText(start).starts_with(kMarker))
        return true;
    ByteReader in(start);
    in.Skip(kMarker.size());
    if ((in.U8() & ~kLastBlock) != kStreamInfoType || in.U24Be() != flac::kStreamInfoBytes || !in.Ok())
        return false;
    const flac::StreamInfo info = flac::ParseStreamInfo(in.Bytes(flac::kStreamInfoBytes));
    return in.Ok() && info.sampleRate > 0 && info.maxBlockSize >= kLeastBlockSize && info.bitsPerSample >= 4;
}

// The frames between two looks at the task.
constexpr int64_t kFramesPerCancelCheck = 64;

class LFlacSoundSource final : public LDecodingSource {
public:
    // The frames lie from `start` up to `end`.
    LFlacSoundSource(LBufferedFileReader file, const flac::StreamInfo& info, uint64_t start, uint64_t end)
        : LDecodingSource(info.sampleRate, info.channels, kIntegerAmplitude), m_file(std::move(file)), m_decoder(info),
          m_start(start), m_end(std::min(end, m_file.Size())),
          m_frameGuess(info.maxFrameBytes != 0 ? info.maxFrameBytes : kUsualFrameBytes), m_length(info.totalSamples),
          m_statedDigest(info.md5)
    {
        m_frame = {.next = m_start};
        const std::optional<Frame> first = FindFrame(m_start);
        m_isNumbered = !first || IsNumberedOnFrom(*first);
        // A total that the file is too small for has been damaged, and says nothing.
        const bool statesLength = m_length > 0 && m_length <= MostSamplesIn(m_end - m_start);
        if (!first && m_length > 0)
            SetState(SoundState::Corrupt);
        else if (first && !statesLength) {
            if (first->offset == m_start) // a piece cut out of a stream does not begin with sample 0
                m_numberingStart = first->first;
            m_length = FindLength();
            // With no total to hold it to, the stream ends where its frames do, but cleanly: what follows the last
            // whole frame is a frame that failed its CRC or was cut, unless it is a tag.
            if (!IsOnlyTags(m_lastFrameEnd))
                SetState(SoundState::Corrupt);
        } else if (first)
            CheckEnds(*first);
        m_frame = {.next = m_start};
    }

    int64_t GetLength() const override { return m_length; }

    // Every frame is decoded, which checks both its CRCs, and all of them make the digest that the file states.
    SoundCheck CheckWholeFile(LTaskContext& task) override
    {
        if (!IsUsable())
            return SoundCheck::Failed;
        const bool digested = std::ranges::any_of(m_statedDigest, [](uint8_t byte) { return byte != 0; });
        Md5 md5;
        LByteBuffer bytes;
        m_frame = {.next = m_start};
        bool lost = false;
        for (int64_t count = 1; !lost && NextFrame(); ++count) {
            lost = m_lostBefore;
            if (digested && md5.IsValid()) {
                bytes.clear();
                m_decoder.AppendWaveBytes(bytes);
                md5.Add(bytes);
            }
            if (count % kFramesPerCancelCheck == 0) {
                if (task.IsCancelled())
                    break;
                task.SetProgress(m_length > 0 ? std::min(1.0, double(m_frame.end) / double(m_length)) : 0);
            }
        }
        const bool cancelled = task.IsCancelled();
        const bool whole = !lost && IsUsable() && m_frame.end >= m_length &&
                           !(digested && md5.IsValid() && md5.Finish() != m_statedDigest);
        // The next read begins at the first frame again.
        m_frame = {.next = m_start};
        m_silentFrom = 0;
        m_lostBefore = false;
        if (cancelled)
            return SoundCheck::Cancelled;
        if (whole)
            return SoundCheck::Passed;
        SetState(SoundState::Corrupt);
        return SoundCheck::Failed;
    }

private:
    struct Frame {
        uint64_t offset = 0;
        uint64_t next = 0; // the offset after it
        int64_t first = 0;
        int64_t end = 0;
    };

    // The numbers mean something else in the variable-size streams of early encoders, and nothing when the stated
    // block size is only a bound.
    bool IsNumberedOnFrom(const Frame& frame)
    {
        const std::optional<Frame> next = FindFrame(frame.next);
        return !next || next->offset != frame.next || next->first == frame.end;
    }

    // A stream that states its length begins with sample 0 and ends with its last frame at the file's end, exactly
    // there. A stream whose format changes partway has frames of another format at its end, which FFmpeg reads and
    // converts. One cut inside a frame is found damaged where the frames end.
    void CheckEnds(const Frame& first)
    {
        if (first.first != 0) {
            SetState(SoundState::Corrupt);
            return;
        }
        if (!m_isNumbered)
            return;
        const uint64_t tail = m_end - std::min<uint64_t>(m_end - m_start, 2 * m_frameGuess);
        std::optional<Frame> last = FindFrame(tail);
        while (last) {
            const std::optional<Frame> next = FindFrame(last->next);
            if (!next)
                break;
            last = next;
        }
        if (!last)
            SetState(SoundState::UnsupportedCodec);
        else if (last->end > m_length || (last->end < m_length && last->next >= m_end))
            SetState(SoundState::Corrupt);
    }

    static int64_t MostSamplesIn(uint64_t bytes) { return int64_t(bytes / kLeastFrameBytes + 1) * kMostFrameSamples; }

    int64_t Decode(int64_t first, float* out, int64_t frames) override
    {
        if (m_soundEnd && first >= *m_soundEnd)
            return 0;
        if (first < m_silentFrom || (m_isNumbered && first > m_frame.end + kFramesWorthSeeking))
            SeekBefore(first);
        // A lossless file is whole or damaged: what was lost cannot be made up, and silence would pass for sound.
        while (first >= m_frame.end) {
            const bool found = NextFrame();
            if (m_lostBefore || (!found && m_frame.end < m_length))
                SetState(SoundState::Corrupt);
            if (!found || !IsUsable())
                return 0;
        }
        frames = std::min(frames, m_frame.end - first);
        m_decoder.ToFloat(static_cast<int>(first - m_frame.first), static_cast<int>(frames), out);
        return frames;
    }

    bool NextFrame()
    {
        m_silentFrom = m_frame.end;
        const std::optional<Frame> frame = FindFrame(m_frame.next);
        if (!frame) {
            m_frame = {.next = m_end, .first = m_frame.end, .end = m_frame.end};
            m_soundEnd = m_frame.end;
            m_lostBefore = false;
            return false;
        }
        // Numbers show a gap; without them, so do bytes that were passed over.
        m_lostBefore = m_isNumbered ? frame->first > m_frame.end : frame->offset != m_frame.next;
        const int64_t shift = m_isNumbered ? 0 : m_frame.end - frame->first;
        m_frame = {frame->offset, frame->next, frame->first + shift, frame->end + shift};
        return true;
    }

    // Bisects the file for a frame that starts at or shortly before the sample. Without numbers to go by, that
    // can only be the first.
    void SeekBefore(int64_t sample)
    {
        Frame low{.offset = m_start};
        for (uint64_t high = m_end; m_isNumbered && high > low.offset + kSeekPrecisionBytes;) {
            const uint64_t middle = low.offset + (high - low.offset) / 2;
            const std::optional<Frame> frame = FindFrame(middle);
            if (frame && frame->first <= sample)
                low = *frame;
            else
                high = middle;
        }
        m_frame = {.next = low.offset, .first = low.first, .end = low.first};
        m_silentFrom = low.first;
    }

    // Also finds where the last frame ends.
    int64_t FindLength()
    {
        SeekBefore(INT64_MAX);
        m_lastFrameEnd = m_frame.next;
        while (NextFrame())
            m_lastFrameEnd = m_frame.next;
        m_silentFrom = 0;
        return std::max<int64_t>(m_frame.end, 0);
    }

    // Whether the bytes from the offset to the end of the stream are nothing, or tags that a tagger appended: ID3 or
    // APE at their start, or an APEv2 tag that ends them, with or without an ID3v1 tag after it.
    bool IsOnlyTags(uint64_t offset)
    {
        constexpr size_t kId3v1Bytes = 128;
        constexpr size_t kApeFooterBytes = 32;
        constexpr uint32_t kApeHasHeader = 0x80000000;
        static constexpr std::string_view kTagMarks[] = {"ID3", "TAG", "APETAGEX", "LYRICSBEGIN"};
        uint64_t end = m_end;
        if (end - offset >= kId3v1Bytes && AsText(m_file.ReadBytesAt(end - kId3v1Bytes, 3)) == "TAG")
            end -= kId3v1Bytes;
        if (end - offset >= kApeFooterBytes) {
            const LByteBuffer footer = m_file.ReadBytesAt(end - kApeFooterBytes, kApeFooterBytes);
            ByteReader in(footer);
            const bool isApe = in.Text(8) == "APETAGEX";
            in.Skip(4);                       // the version
            const uint64_t size = in.U32Le(); // of the items and the footer
            in.Skip(4);                       // the count of items
            const uint64_t tag = size + ((in.U32Le() & kApeHasHeader) ? kApeFooterBytes : 0);
            if (isApe && in.Ok() && tag <= end - offset)
                end -= tag;
        }
        if (end <= offset)
            return true;
        const LByteBuffer head = m_file.ReadBytesAt(offset, 16);
        const std::string_view start = AsText(head);
        return std::ranges::any_of(kTagMarks, [&](std::string_view mark) { return start.starts_with(mark); });
    }

    // Decodes the first sound frame at or after the offset.
    std::optional<Frame> FindFrame(uint64_t offset)
    {
        while (offset < m_end) {
            if (DecodeFrameAt(offset)) {
                const int64_t first = m_decoder.Header().firstSample - m_numberingStart;
                return Frame{offset, offset + m_decoder.FrameBytes(), first, first + m_decoder.Header().blockSize};
            }
            const ByteSpan rest = BytesAt(offset + 1, 1);
            if (rest.empty())
                break;
            offset += 1 + (std::find(rest.begin(), rest.end(), 0xFF) - rest.begin());
        }
        return std::nullopt;
    }

    bool DecodeFrameAt(uint64_t offset)
    {
        for (size_t wanted = m_frameGuess;;) {
            const ByteSpan bytes = BytesAt(offset, wanted);
            const FrameDecoder::Result result = m_decoder.Decode(bytes);
            if (result != FrameDecoder::Result::NeedsMoreBytes || bytes.size() < wanted || wanted >= kMaxFrameBytes)
                return result == FrameDecoder::Result::Decoded;
            wanted = 2 * bytes.size();
        }
    }

    // At least `count` bytes, unless the file ends first.
    ByteSpan BytesAt(uint64_t offset, size_t count)
    {
        const uint64_t left = m_end - std::min(offset, m_end);
        if (offset < m_bufferOffset || offset + std::min<uint64_t>(count, left) > m_bufferOffset + m_buffer.size() ||
            offset > m_bufferOffset + m_buffer.size()) {
            m_buffer.resize(std::min<uint64_t>(count + kReadBytes, left));
            m_bufferOffset = offset;
            m_file.Seek(offset);
            if (!m_file.ReadExactly(m_buffer)) {
                SetState(SoundState::CannotOpen);
                m_buffer.clear();
            }
        }
        return ByteSpan(m_buffer).subspan(offset - m_bufferOffset);
    }

    LBufferedFileReader m_file;
    FrameDecoder m_decoder;
    uint64_t m_start;
    uint64_t m_end;
    size_t m_frameGuess;
    int64_t m_length;
    bool m_isNumbered = true; // else the place of a frame is found by counting those before it
    int64_t m_numberingStart = 0;
    Frame m_frame;                     // the one in the decoder
    int64_t m_silentFrom = 0;          // where the frame before m_frame ended
    bool m_lostBefore = false;         // sound was lost between that frame and m_frame
    std::optional<int64_t> m_soundEnd; // after the last frame, once it has been met
    uint64_t m_lastFrameEnd = 0;       // in the file, where no total is stated
    LByteBuffer m_buffer;
    uint64_t m_bufferOffset = 0;
    std::array<uint8_t, 16> m_statedDigest; // zeros where the encoder made none
};

// One stream of the file, from its first frame up to the marker of the next.
struct StreamPart {
    flac::StreamInfo info;
    uint64_t firstFrame = 0;
    uint64_t end = 0;
};

// Files joined with `cat` hold one stream after the other, each with its marker and STREAMINFO. Eight bytes of
// marker and block header, and metadata that reads whole, do not happen by chance in the frames of the one before.
std::vector<StreamPart> FindStreams(LBufferedFileReader& file, const flac::StreamInfo& info)
{
    constexpr size_t kChunkBytes = 1024 * 1024;
    constexpr size_t kHeaderBytes = 8; // the marker and the block header of STREAMINFO

    std::vector<StreamPart> parts = {{info, file.Tell(), file.Size()}};
    for (uint64_t offset = parts[0].firstFrame; offset < file.Size(); offset += kChunkBytes) {
        const LByteBuffer bytes = file.ReadBytesAt(offset, kChunkBytes + kHeaderBytes - 1);
        for (auto at = bytes.begin();
             (at = std::search(at, bytes.end(), kMarker.begin(), kMarker.end())) != bytes.end(); ++at) {
            const uint64_t marker = offset + uint64_t(at - bytes.begin());
            const LByteBuffer headerBytes = file.ReadBytesAt(marker + kMarker.size(), kBlockHeaderBytes);
            ByteReader header(headerBytes);
            if ((header.U8() & ~kLastBlock) != kStreamInfoType || header.U24Be() != flac::kStreamInfoBytes ||
                !header.Ok())
                continue;
            if (const std::optional<flac::StreamInfo> next = ReadMetadata(file, marker);
                next && next->sampleRate > 0 && marker >= parts.back().firstFrame) {
                parts.back().end = marker;
                parts.push_back({*next, file.Tell(), file.Size()});
            }
        }
    }
    return parts;
}

// The streams of a file, played one after the other in one format, which loses nothing of any of them. Only the part
// that is being read holds a descriptor.
class LJoinedStreamsSource final : public LDecodingSource {
public:
    struct Part {
        StreamPart stream;
        int64_t start = 0; // in the frames of the whole
        int64_t length = 0;
    };

    LJoinedStreamsSource(std::string path, std::vector<Part> parts, int sampleRate, int channels, float maxAmplitude)
        : LDecodingSource(sampleRate, channels, maxAmplitude), m_path(std::move(path)), m_parts(std::move(parts))
    {}

    int64_t GetLength() const override { return m_parts.back().start + m_parts.back().length; }

    // Each stream carries its own checks.
    SoundCheck CheckWholeFile(LTaskContext& task) override
    {
        const double length = std::max<double>(double(GetLength()), 1);
        for (const Part& part : m_parts) {
            LSubTaskContext step(task, double(part.start) / length, double(part.length) / length);
            const LSoundSource open = OpenPart(m_path, part.stream, GetSampleRate(), GetChannels());
            const SoundCheck check = open->CheckWholeFile(step);
            if (check == SoundCheck::Failed)
                SetState(open->GetState());
            if (check == SoundCheck::Failed || check == SoundCheck::Cancelled)
                return check;
        }
        return SoundCheck::Passed;
    }

    // In the format of the whole.
    static LSoundSource OpenPart(const std::string& path, const StreamPart& stream, int sampleRate, int channels)
    {
        LSoundSource part =
            LSoundSource::Make<LFlacSoundSource>(LBufferedFileReader(path), stream.info, stream.firstFrame, stream.end);
        if (part->GetSampleRate() != sampleRate || part->GetChannels() != channels)
            ConvertSoundFormat(sampleRate, channels, part);
        return part;
    }

private:
    int64_t Decode(int64_t first, float* out, int64_t frames) override
    {
        const auto after =
            std::partition_point(m_parts.begin(), m_parts.end(), [&](const Part& part) { return part.start <= first; });
        const auto index = size_t(after - m_parts.begin() - 1);
        const Part& part = m_parts[index];
        if (index != m_openIndex) {
            m_open = OpenPart(m_path, part.stream, GetSampleRate(), GetChannels());
            m_openIndex = index;
        }
        const int64_t within = first - part.start;
        if (m_open->GetPosition() != within)
            m_open->Seek(within);
        frames = std::min(frames, part.length - within);
        m_open->Read(out, frames);
        if (!m_open.IsUsable()) {
            SetState(m_open->GetState());
            return 0;
        }
        return frames;
    }

    std::string m_path;
    std::vector<Part> m_parts;
    size_t m_openIndex = SIZE_MAX;
    LSoundSource m_open;
};

} // namespace

LSoundSource OpenFlacFile(const std::string& path)
{
    // Far more files than an album holds; each costs a look at its frames here.
    constexpr size_t kMostStreams = 1000;

    LBufferedFileReader file(path);
    if (!file.IsOpen())
        return LSoundSource::MakeNull(SoundState::CannotOpen);
    const uint64_t marker = SkipId3v2Tags(file);
    const std::optional<flac::StreamInfo> info = ReadMetadata(file, marker);
    if (!info)
        return LSoundSource::MakeNull(IsFlacFile(file, marker) ? SoundState::Corrupt : SoundState::UnknownFormat);
    const std::vector<StreamPart> streams = FindStreams(file, *info);
    if (streams.size() == 1)
        return LSoundSource::Make<LFlacSoundSource>(std::move(file), *info, streams[0].firstFrame, streams[0].end);
    if (streams.size() > kMostStreams)
        return LSoundSource::MakeNull(SoundState::UnsupportedCodec);

    int sampleRate = 0;
    int channels = 0;
    for (const StreamPart& stream : streams) {
        sampleRate = std::max(sampleRate, stream.info.sampleRate);
        channels = std::max(channels, stream.info.channels);
    }
    std::vector<LJoinedStreamsSource::Part> parts;
    float maxAmplitude = 0;
    int64_t start = 0;
    for (const StreamPart& stream : streams) {
        const LSoundSource part = LJoinedStreamsSource::OpenPart(path, stream, sampleRate, channels);
        if (!part.IsUsable())
            return part;
        maxAmplitude = std::max(maxAmplitude, part->GetMaxAmplitude());
        parts.push_back({stream, start, part->GetLength()});
        start = std::min(start + part->GetLength(), INT64_MAX / 2);
    }
    return LSoundSource::Make<LJoinedStreamsSource>(path, std::move(parts), sampleRate, channels, maxAmplitude);
}

} // namespace tolvane
