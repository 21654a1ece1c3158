#include "audio/readers/ffmpeg_source.h"

#include "audio/readers/ffmpeg_packet_decoder.h"
#include "audio/readers/sound_chunks.h"
#include "audio/readers/wavpack_reader.h"
#include "base/bytes.h"
#include "base/file.h"
#include "base/file_system.h"
#include "base/interruption.h"
#include "codec/container_ends.h"

#include <algorithm>
#include <cmath>

// The times and the seeks of containers are only approximate, so neither is used. Opening counts the frames of every
// packet; a seek steps over packets, from the start if need be, and decodes only the last second or two.

namespace tolvane {
namespace {

// This many packets must decode to the predicted lengths before the others are counted without decoding them.
constexpr int64_t kTrialPackets = 16;
constexpr int64_t kPacketsPerCancelCheck = 256;

struct Checkpoint {
    int64_t packet = 0; // the number of packets before it
    int64_t frame = 0;  // the number of frames that they give
};

// A lossless file whose packets end this much before the length that it states has been cut short.
constexpr int64_t kMostMissingFramesPerSecond = 10;

// Packets timed this much apart, beyond what they last, have lost what lay between them; less is the rounding of
// their times. The same holds for a stream that ends before the length that its file states.
constexpr int64_t kLeastTimedGapPerSecond = 50;
constexpr int64_t kLeastShortfallPerSecond = 10;

// The frames by which a stream falls short of the end that its file states, where that is more than rounding.
int64_t Shortfall(const FFmpegPacketDecoder& decoder, int64_t end)
{
    const std::optional<int64_t> stated = decoder.StatedEnd();
    const int64_t shortfall = stated ? *stated - end : 0;
    return shortfall > decoder.SampleRate() / kLeastShortfallPerSecond ? shortfall : 0;
}

// Follows the times of a lossy stream's packets, where a container gives them: where it resyncs after damage they
// jump, and where its stream is cut off, they end early.
class TimeGaps {
public:
    // A packet that the container gives no duration leaves the next gap unknown: what a decoder gives for it may
    // belong to the packets before, or come later.
    void Add(const FFmpegPacketDecoder& decoder, int64_t frames)
    {
        const std::optional<int64_t> time = decoder.PacketTime();
        const int64_t duration = decoder.PacketDuration();
        if (time && m_end && *time - *m_end > std::max(duration / 2, decoder.SampleRate() / kLeastTimedGapPerSecond))
            m_lostFrames += *time - *m_end;
        m_end.reset();
        if (time && duration > 0) {
            m_end = *time + duration;
            // After damage, the packets of an Ogg file's last page may be timed on from those before it, and the
            // last given all the time up to the end that the file states, though it holds no more than its frames.
            m_soundEnd = *time + std::min(duration, frames);
        }
    }

    int64_t LostFrames(const FFmpegPacketDecoder& decoder) const
    {
        return m_lostFrames + (m_end ? Shortfall(decoder, m_soundEnd) : 0);
    }

private:
    std::optional<int64_t> m_end; // of the latest packet
    int64_t m_soundEnd = 0;       // of the latest packet's frames
    int64_t m_lostFrames = 0;
};

struct StreamIndex {
    std::vector<Checkpoint> checkpoints = {{}}; // about one for each second
    int64_t length = 0;
    bool predicted = false;
    bool cutShort = false;     // a lossless file that ends before the length that it states
    bool damaged = false;      // a lossless file that fails a check, or an unreadable one that states no length
    double bytesPerFrame = 0;  // of a lossy file, on average
    int64_t lostFrames = 0;    // of a lossy file, passed over between its packets or missing at its end
    bool timed = false;        // where the packets' times tell what lies between them
    int64_t missingFrames = 0; // from a stream of frames, against the length that its file states
};

// The frames of a packet where they are predicted. An oversized one keeps what the decoder still gives of it, and
// stands as silence of its frame where that is nothing.
int64_t FramesOfPredictedPacket(const FFmpegPacketDecoder& decoder, int64_t decoded)
{
    return decoder.IsOversized() && decoded > 0 ? decoded : decoder.PredictedFrames();
}

// A lossy codec takes fewer bytes than the 16-bit samples that it stands for. A packet that holds more has damage in
// it, which the demultiplexer could not tell from the frame before it.
class PlainPackets {
public:
    void Add(const FFmpegPacketDecoder& decoder, int64_t frames)
    {
        if (decoder.PacketSize() > frames * decoder.Channels() * 2)
            return;
        m_bytes += decoder.PacketSize();
        m_frames += frames;
    }

    double BytesPerFrame() const { return m_frames > 0 ? double(m_bytes) / double(m_frames) : 0; }

private:
    int64_t m_bytes = 0;
    int64_t m_frames = 0;
};

// With the number of packets that the file held before, its progress is told.
std::optional<StreamIndex> BuildIndex(LTaskContext& task, FFmpegPacketDecoder& decoder, int64_t expectedPackets = 0)
{
    // A frame is decoded whole, so one larger than its format makes would be held whole.
    if (!decoder.StatesFramesOfItsFormat())
        return StreamIndex{.damaged = true};
    StreamIndex index{.predicted = decoder.CanPredictFrames()};
    std::vector<float> samples;
    // Frames that follow one another are timed by counting them, and the bytes passed over tell what was lost.
    index.timed = !decoder.IsLossless() && !decoder.IsFrameStream();
    TimeGaps gaps;
    PlainPackets plain;
    while (decoder.NextPacket()) {
        if (decoder.PacketsRead() % kPacketsPerCancelCheck == 0) {
            if (task.IsCancelled())
                return std::nullopt;
            if (expectedPackets > 0)
                task.SetProgress(std::min(1.0, double(decoder.PacketsRead()) / double(expectedPackets)));
        }
        if (decoder.HasChangedFormat())
            return std::nullopt;

        int64_t frames = decoder.PredictedFrames();
        if (index.predicted && decoder.IsOversized()) {
            decoder.DecodePacket(samples);
            frames = FramesOfPredictedPacket(decoder, std::ssize(samples) / decoder.Channels());
        } else if (!index.predicted || decoder.PacketsRead() <= kTrialPackets) {
            decoder.DecodePacket(samples);
            frames = std::ssize(samples) / decoder.Channels();
            index.damaged = index.damaged || (decoder.HadDecodeError() && decoder.IsLossless());
            index.predicted = index.predicted && frames == decoder.PredictedFrames();
        }
        index.length += frames;
        plain.Add(decoder, frames);
        if (index.timed && decoder.PacketSize() > 0)
            gaps.Add(decoder, frames);
        // A resampler's history would be lost at a checkpoint, and with it the count of frames.
        if (!decoder.IsConverting() && index.length - index.checkpoints.back().frame >= decoder.SampleRate())
            index.checkpoints.push_back({decoder.PacketsRead(), index.length});
    }
    if (index.predicted)
        index.length -= decoder.TrailingPadding();
    // A lossless file that states a length but ends before its first frame was cut short, and is no unknown format.
    const std::optional<int64_t> stated = decoder.StatedEnd();
    if (index.length <= 0 && decoder.IsLossless() && stated && *stated > 0)
        return StreamIndex{.damaged = true};
    if (index.length <= 0 || (decoder.HadReadError() && !decoder.IsLossless()))
        return std::nullopt;

    if (!decoder.IsLossless()) {
        index.bytesPerFrame = plain.BytesPerFrame();
        if (index.bytesPerFrame > 0)
            index.lostFrames = std::llround(double(decoder.SkippedBytes()) / index.bytesPerFrame);
        if (index.timed)
            index.lostFrames += gaps.LostFrames(decoder);
        else
            index.missingFrames = Shortfall(decoder, index.length);
        return index;
    }
    // A lossless file that was cut short is as long as the sound that it holds, and fails where that ends. Where the
    // file counts its frames exactly, one frame missing is a cut, as in a WAVE file, and one more than it counts is
    // damage; where its container states its bytes, one byte missing is a cut.
    const bool exact = decoder.StatesExactEnd();
    const int64_t mostMissing = exact ? 0 : decoder.SampleRate() / kMostMissingFramesPerSecond;
    if ((stated && *stated - index.length > mostMissing) || decoder.IsContainerCut()) {
        index.cutShort = true;
    } else if (decoder.HadReadError() || (exact && stated && index.length > *stated) || !decoder.PassesFileDigest()) {
        index.damaged = true;
    }
    return index;
}

class LExtAudioFileSource final : public LDecodingSource {
public:
    // `scannedState` is that of the file before the scan began.
    LExtAudioFileSource(std::string path, int streamIndex, const FFmpegPacketDecoder& scanned, StreamIndex index,
                        std::optional<FileState> scannedState)
        : LDecodingSource(scanned.SampleRate(), scanned.Channels(),
                          scanned.DeliversFloats() ? kFloatAmplitude : kIntegerAmplitude),
          m_path(std::move(path)), m_streamIndex(streamIndex), m_index(std::move(index)),
          m_isConverted(scanned.IsConverting()), m_isLossless(scanned.IsLossless()), m_packets(scanned.PacketsRead()),
          m_scannedState(scannedState)
    {}

    int64_t GetLength() const override { return m_index.length; }

    // Opening made the checks as it read the file through; they are made again only where the file has changed.
    SoundCheck CheckWholeFile(LTaskContext& task) override
    {
        if (!m_isLossless || !IsUsable())
            return SoundCheck::None;
        if (m_scannedState && GetFileState(m_path) == m_scannedState)
            return m_index.cutShort ? Fail(SoundState::Corrupt) : SoundCheck::Passed;
        std::optional<FFmpegPacketDecoder> decoder = FFmpegPacketDecoder::Open(m_path, m_streamIndex);
        if (decoder && m_isConverted)
            decoder->ConvertTo(GetSampleRate(), GetChannels());
        const std::optional<StreamIndex> index =
            decoder ? BuildIndex(task, *decoder, m_packets) : std::optional<StreamIndex>();
        if (task.IsCancelled())
            return SoundCheck::Cancelled;
        if (index && !index->damaged && !index->cutShort && index->length == m_index.length)
            return SoundCheck::Passed;
        // A whole file that gives another length is not the one that was measured.
        return Fail(index && !index->damaged && !index->cutShort ? SoundState::CannotOpen : SoundState::Corrupt);
    }

    bool Query(SoundQuery query, int64_t& value) override
    {
        if (query != SoundQuery::LostMilliseconds)
            return false;
        // Where a stream of frames states its length, what it lacks against that is lost, and so is what stands
        // for the packets that were refused. Either count may know more: the length may be stated wrongly or not at
        // all, and the bytes tell only a guess.
        const int64_t byBytes = m_index.lostFrames + m_concealedFrames;
        const int64_t byLength = m_index.missingFrames + m_silencedFrames;
        value = std::max(byBytes, byLength) * 1000 / GetSampleRate();
        return true;
    }

private:
    SoundCheck Fail(SoundState state)
    {
        SetState(state);
        return SoundCheck::Failed;
    }

    int64_t HeldEnd() const { return m_heldFirst + std::ssize(m_held) / GetChannels(); }

    int64_t Decode(int64_t first, float* out, int64_t frames) override
    {
        if (!MoveTo(first)) {
            // FFmpeg stops reading once such a signal has come: the file is as good as it was, and the job that
            // reads it is ending. The next read opens it again.
            if (IsJobInterrupted())
                m_decoder.reset();
            else if (IsUsable())
                SetState(SoundState::CannotOpen); // it is not the file that was measured
            return 0;
        }
        frames = std::min(frames, HeldEnd() - first);
        std::copy_n(m_held.begin() + (first - m_heldFirst) * GetChannels(), frames * GetChannels(), out);
        if (m_index.cutShort && first + frames >= m_index.length)
            SetState(SoundState::Corrupt);
        return frames;
    }

    bool MoveTo(int64_t frame)
    {
        if ((!m_decoder || frame < m_heldFirst) && !Rewind())
            return false;
        if (frame > HeldEnd() && !SkipTowards(frame))
            return false;
        while (frame >= HeldEnd()) {
            if (!DecodeNextPacket())
                return false;
        }
        return true;
    }

    bool Rewind()
    {
        m_held.clear();
        m_heldFirst = 0;
        m_decoder = FFmpegPacketDecoder::Open(m_path, m_streamIndex);
        if (m_decoder && m_isConverted)
            m_decoder->ConvertTo(GetSampleRate(), GetChannels());
        return m_decoder && m_decoder->Channels() == GetChannels();
    }

    // Ends at the last checkpoint before the frame, with the decoder run in from the one before that.
    bool SkipTowards(int64_t frame)
    {
        const auto& points = m_index.checkpoints;
        const auto target =
            std::partition_point(points.begin(), points.end(), [&](Checkpoint point) { return point.frame <= frame; }) -
            1;
        if (target == points.begin() || target[-1].packet <= m_decoder->PacketsRead())
            return true;

        m_decoder->ForgetHistory();
        while (m_decoder->PacketsRead() < target->packet) {
            if (!m_decoder->NextPacket())
                return false;
            if (m_decoder->PacketsRead() > target[-1].packet)
                m_decoder->DecodePacket(m_held);
        }
        m_held.clear();
        m_heldFirst = target->frame;
        return true;
    }

    bool DecodeNextPacket()
    {
        if (!m_decoder->NextPacket())
            return false;
        m_heldFirst = HeldEnd();
        m_decoder->DecodePacket(m_held);
        if (m_decoder->HadDecodeError() && m_decoder->IsLossless()) {
            SetState(SoundState::Corrupt);
            return false;
        }
        if (m_index.predicted) { // a damaged packet becomes silence of its length
            const int64_t decoded = std::ssize(m_held) / GetChannels();
            const int64_t kept = m_decoder->IsOversized() ? decoded : 0; // of the frames after damage taken in
            const int64_t frames = FramesOfPredictedPacket(*m_decoder, decoded);
            // A stretch of damage may come as one packet, far larger than a frame. Where packets are timed, what
            // it holds beyond its frame is in the gap that follows it.
            if (m_decoder->HadDecodeError() && m_decoder->PacketsRead() > m_concealedUpTo) {
                const int64_t bySize = !m_index.timed && m_index.bytesPerFrame > 0
                                           ? std::llround(double(m_decoder->PacketSize()) / m_index.bytesPerFrame)
                                           : 0;
                m_concealedFrames += std::max<int64_t>(std::max(m_decoder->PredictedFrames(), bySize) - kept, 0);
                m_silencedFrames += kept > 0 ? 0 : m_decoder->PredictedFrames();
                m_concealedUpTo = m_decoder->PacketsRead();
            }
            m_held.resize(frames * GetChannels());
        }
        return true;
    }

    std::string m_path;
    int m_streamIndex;
    StreamIndex m_index;
    bool m_isConverted;
    bool m_isLossless;
    int64_t m_packets; // that opening found
    std::optional<FileState> m_scannedState;
    // Opened by the first read, so that a long list of waiting tracks holds no descriptors and no decoders.
    std::optional<FFmpegPacketDecoder> m_decoder;
    std::vector<float> m_held; // the latest packet's samples
    int64_t m_heldFirst = 0;
    int64_t m_concealedFrames = 0; // of packets that the decoder refused, by their size
    int64_t m_silencedFrames = 0;  // that stand for them
    int64_t m_concealedUpTo = 0;   // in packets: those before were counted, and a seek back reads them again
};

// Whether the file is of the MP4 family, starting with its type box, and one of the boxes at its top states more bytes
// than are left: a download or a copy that broke off, often before the index that the file keeps at its end.
bool IsCutMp4File(const std::string& path)
{
    LBufferedFileReader file(path);
    if (!file.IsOpen())
        return false;
    const uint64_t size = file.Size();
    for (uint64_t offset = 0; offset + 8 <= size;) {
        const LByteBuffer header = file.ReadBytesAt(offset, 16);
        ByteReader reader(header);
        uint64_t boxSize = reader.U32Be();
        const uint32_t type = reader.U32Be();
        if (offset == 0 && type != FourCc("ftyp"))
            return false;
        if (boxSize == 1)
            boxSize = reader.U64Be();
        if (boxSize == 0 || !reader.Ok()) // the last box, up to the end
            return false;
        if (boxSize < 8)
            return false; // not boxes at all
        if (boxSize > size - offset)
            return true;
        offset += boxSize;
    }
    return false;
}

// Whether the file begins as FLAC in Ogg does, with the mapping's mark in the first packet of its first page.
bool StartsAsOggFlac(const std::string& path)
{
    constexpr size_t kPageHeaderBytes = 27;
    LBufferedFileReader file(path);
    const LByteBuffer header = file.ReadBytes(kPageHeaderBytes);
    ByteReader page(header);
    if (page.Text(4) != "OggS")
        return false;
    page.Skip(kPageHeaderBytes - 5);
    const uint8_t segments = page.U8();
    const LByteBuffer packet = file.ReadBytesAt(kPageHeaderBytes + segments, 5);
    return page.Ok() && AsText(packet) == "\177FLAC";
}

// Whether FFmpeg takes the file for FLAC by its extension alone, and a frame at its start passes the checks of its
// header and of its samples: the file has lost its mark or its STREAMINFO, and with them what it states of its sound.
// What is left of the header before the frame comes as a packet of its own.
bool IsFlacWithoutItsHeader(const std::string& path, int streamIndex)
{
    constexpr int kPacketsBeforeTheFirstFrame = 4;
    std::optional<FFmpegPacketDecoder> decoder = FFmpegPacketDecoder::Open(path, streamIndex, true);
    if (!decoder || decoder->CodecId() != AV_CODEC_ID_FLAC)
        return false;
    std::vector<float> samples;
    while (decoder->PacketsRead() < kPacketsBeforeTheFirstFrame && decoder->NextPacket()) {
        decoder->DecodePacket(samples);
        if (!decoder->HadDecodeError() && !samples.empty())
            return true;
    }
    return false;
}

// Whether the file begins with the mark of TTA. FFmpeg opens such a file only when its header is whole and passes its
// checksum, so one that it cannot open has a header that was cut or changed, and what it states is lost.
bool StartsAsTta(const std::string& path)
{
    LBufferedFileReader file(path);
    return AsText(file.ReadBytes(4)) == "TTA1";
}

// Whether a file that FFmpeg cannot open shows by its first bytes a format whose sound it holds no longer, as an MP4
// or a CAF file cut before the index of its packets and an AVI file cut inside its headers, or is a lossless one that
// has lost its header.
bool IsCutOrHeadless(const std::string& path, int streamIndex)
{
    LBufferedFileReader file(path);
    const bool isCutAvi = AsText(file.ReadBytesAt(8, 4)) == "AVI " && AreRiffChunksUnfinished(file);
    return IsCutMp4File(path) || StartsAsOggFlac(path) || StartsAsTta(path) || IsCutCafFile(file) || isCutAvi ||
           IsFlacWithoutItsHeader(path, streamIndex);
}

} // namespace

LSoundSource CreateExtAudioFileSource(LTaskContext& task, const std::string& path, int streamIndex)
{
    if (LSoundSource wavPack = OpenWavPackFile(path); wavPack->GetState() != SoundState::NothingOpened)
        return wavPack;
    const std::optional<FileState> state = GetFileState(path);
    std::optional<FFmpegPacketDecoder> decoder = FFmpegPacketDecoder::Open(path, streamIndex);
    if (!decoder)
        return LSoundSource::MakeNull(IsCutOrHeadless(path, streamIndex) ? SoundState::Corrupt
                                                                         : SoundState::NothingOpened);
    std::optional<StreamIndex> index = BuildIndex(task, *decoder);
    if (!index && decoder->HasChangedFormat() && !task.IsCancelled()) {
        // Joined files, most likely. Each part is converted to the rate that the stream began with, and to stereo
        // where the parts differ in their channels.
        const int sampleRate = decoder->SampleRate();
        const int channels = decoder->HasChangedChannels() ? 2 : decoder->Channels();
        decoder = FFmpegPacketDecoder::Open(path, streamIndex);
        if (!decoder)
            return LSoundSource::MakeNull(SoundState::NothingOpened);
        decoder->ConvertTo(sampleRate, channels);
        index = BuildIndex(task, *decoder);
    }
    if (!index)
        return LSoundSource::MakeNull(SoundState::UnknownFormat);
    if (index->damaged)
        return LSoundSource::MakeNull(SoundState::Corrupt);
    return LSoundSource::Make<LExtAudioFileSource>(path, streamIndex, *decoder, std::move(*index), state);
}

} // namespace tolvane
