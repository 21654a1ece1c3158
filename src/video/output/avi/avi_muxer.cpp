/*
 * Writes H.264 and MP3 packets into an AVI file that grows by further RIFF chunks once the first
 * is full. Streams and the video configuration must be set before Start, which measures the
 * headers and reserves their space; packets follow, and Finish writes the last indexes and then
 * the real headers over the reserved space. Each chunk written is noted in its stream's unindexed
 * list, which is turned into a standard index from time to time, and that index is in turn noted
 * in the stream's super index.
 */
#include "video/output/avi/avi_muxer.h"

namespace tolvane {
namespace {

constexpr int kVideoStream = 0;
constexpr int kAudioStream = 1;
constexpr double kLowestFrameRate = 0.01;

uint64_t DurationOf(const avi::Chunk& chunk)
{
    return chunk.isVideo ? 1 : chunk.size;
}

} // namespace

int LAviMuxer::AddVideoStream(const LVideoStreamFormat& format)
{
    if (m_video || format.frameRate < kLowestFrameRate)
        return -1;
    m_video.emplace();
    m_video->isVideo = true;
    m_video->format = avi::MakeH264Format(format.image);
    m_video->unit = FrameRateToTimeBase(format.frameRate);
    m_summary.pictureSize = format.image.GetSize();
    return kVideoStream;
}

int LAviMuxer::AddAudioStream(const AudioStreamParams& params)
{
    if (m_audio || params.codec != CodecId::Mp3 || params.sampleRate <= 0 || params.bitRate <= 0)
        return -1;
    m_audio.emplace();
    m_audio->format = avi::MakeMp3Format(params);
    m_audio->unit = {1, params.bitRate * 1000 / 8};
    // At least 1, because with a block size of 0 the loop in WriteAudio would never advance.
    m_audioBlockSize = std::max<size_t>(avi::Mp3BlockSize(params), 1);
    return kAudioStream;
}

void LAviMuxer::SetVideoConfig(ByteSpan config)
{
    constexpr size_t kBitmapHeaderBytes = 40;
    if (!m_video || m_started || config.empty())
        return;
    // Cuts off an earlier configuration, so that a second call replaces it instead of adding to
    // it.
    m_video->format.resize(kBitmapHeaderBytes);
    ByteWriter format(std::move(m_video->format));
    format.Bytes(config);
    // The first field holds the size of the header with the configuration: 40 + 45 bytes give 85.
    format.PatchU32Le(0, format.Size());
    m_video->format = format.Take();
}

bool LAviMuxer::Start()
{
    if (m_started || !m_video)
        return false;
    m_started = true;
    return m_file.Write(LByteBuffer(MakeHeaders().size()));
}

bool LAviMuxer::WritePacket(const LMediaPacket& packet, int stream)
{
    if (!IsUsable() || (stream != kVideoStream && (stream != kAudioStream || !m_audio)))
        return false;
    // Nothing is written, since an empty chunk would count as a frame. A gap that this leaves in
    // the video is filled when the next packet comes.
    if (packet.data.empty())
        return true;
    // Checked before the packet is written, so a RIFF chunk may pass its limit by the last packet
    // and the indexes.
    if (IsRiffFull()) {
        EndRiff();
        BeginExtension();
    }
    if (stream == kVideoStream)
        WriteVideo(packet);
    else
        WriteAudio(packet.data);
    return IsUsable();
}

bool LAviMuxer::Finish()
{
    if (!IsUsable())
        return false;
    // The rest of the sound, shorter than a full block, still gets a chunk of its own.
    if (!m_audioBlock.empty())
        WriteChunk(*m_audio, m_audioBlock, true);
    // Must come before MakeHeaders, which needs the sizes, frame count and super index entries
    // that this completes.
    EndRiff();
    // Without extensions the super indexes are labelled as junk in the header, so the standard
    // indexes that they point to are relabelled to match.
    if (!m_summary.isExtended) {
        MarkStandardIndexesAsJunk(*m_video);
        if (m_audio)
            MarkStandardIndexesAsJunk(*m_audio);
    }
    m_file.WriteAt(0, MakeHeaders());
    m_started = false;
    return m_file.Close() && !m_indexOverflowed;
}

LByteBuffer LAviMuxer::MakeHeaders() const
{
    return avi::MakeHeaders(m_summary, *m_video, m_audio ? &*m_audio : nullptr);
}

// AVI has no time stamps: an empty chunk stands for each frame that is missing.
void LAviMuxer::WriteVideo(const LMediaPacket& packet)
{
    const LRational unit = m_video->unit;
    // The number of the frame at the stream's rate: a time stamp of 3000 in 1/90,000 s is frame 1
    // at 30 frames a second.
    const int64_t frame =
        Rescale(packet.pts, int64_t{packet.timeBaseNum} * unit.den, int64_t{packet.timeBaseDen} * unit.num);
    // With 5 frames written and frame 8 arriving, three empty chunks stand for 5, 6 and 7. A
    // packet whose frame number is already passed is simply appended. The check ends the filling
    // when the file fails.
    while (int64_t(m_video->length) < frame && IsUsable())
        WriteChunk(*m_video, {}, false);
    WriteChunk(*m_video, packet.data, packet.IsKeyFrame());
}

void LAviMuxer::WriteAudio(ByteSpan bytes)
{
    for (ByteReader in(bytes); !in.AtEnd();) {
        // Regroups packets into equal blocks: with blocks of 417 bytes, a packet of 1000 gives two
        // chunks and leaves 166 for the next call.
        const ByteSpan piece = in.Bytes(std::min(in.Remaining(), m_audioBlockSize - m_audioBlock.size()));
        m_audioBlock.insert(m_audioBlock.end(), piece.begin(), piece.end());
        if (m_audioBlock.size() == m_audioBlockSize) {
            WriteChunk(*m_audio, m_audioBlock, true);
            m_audioBlock.clear();
        }
    }
}

void LAviMuxer::WriteChunk(avi::Stream& stream, ByteSpan data, bool isKeyFrame)
{
    // Has to precede the chunk below, whose position is read from the file and would otherwise be
    // where the index lands.
    if (stream.unindexed.size() == avi::kStandardIndexCapacity)
        WriteStandardIndex(stream);

    const avi::Chunk chunk{m_file.Tell(), uint32_t(data.size()), isKeyFrame, stream.isVideo};
    ByteWriter header;
    header.Text(avi::ChunkId(stream.isVideo));
    header.U32Le(data.size());
    m_file.Write(header.Data());
    m_file.Write(data);
    // One padding byte after odd data, which the chunk's size does not count.
    m_file.Write(LByteBuffer(data.size() % 2));

    stream.unindexed.push_back(chunk);
    stream.length += DurationOf(chunk);
    // Measured from the file position, so header and padding are included: 5 bytes of data count
    // as 14.
    stream.largestChunk = std::max(stream.largestChunk, uint32_t(m_file.Tell() - chunk.position));
    if (!m_summary.isExtended)
        m_legacyIndex.push_back(chunk);
}

void LAviMuxer::WriteStandardIndex(avi::Stream& stream)
{
    if (stream.unindexed.empty())
        return;
    if (stream.superIndex.size() == avi::kSuperIndexCapacity) {
        // Writing goes on, but the chunks stay out of the index and Finish returns false.
        m_indexOverflowed = true;
        return;
    }
    uint64_t duration = 0;
    for (const avi::Chunk& chunk : stream.unindexed)
        duration += DurationOf(chunk);
    const LByteBuffer index = avi::MakeStandardIndex(stream);
    // The position is taken before the index is written, so it is that of the index's own header.
    stream.superIndex.push_back({m_file.Tell(), uint32_t(index.size()), uint32_t(duration)});
    stream.unindexed.clear();
    m_file.Write(index);
}

bool LAviMuxer::IsRiffFull() const
{
    if (m_summary.isExtended)
        return m_file.Tell() - m_riffStart > m_settings.laterRiffBytes;
    // Leaves room for the legacy index, which is written only when the RIFF chunk ends: 1000
    // chunks need 16,008 bytes.
    const uint64_t legacyIndexBytes = avi::kChunkHeaderBytes + m_legacyIndex.size() * avi::kLegacyIndexEntryBytes;
    return m_file.Tell() + legacyIndexBytes > m_settings.firstRiffBytes;
}

// No standard index reaches across two RIFF chunks, so its offsets always fit into 32 bits.
void LAviMuxer::EndRiff()
{
    WriteStandardIndex(*m_video);
    if (m_audio)
        WriteStandardIndex(*m_audio);
    // Later RIFF chunks have no legacy index; their placeholder header just gets its real size.
    if (m_summary.isExtended) {
        m_file.WriteAt(m_riffStart, avi::MakeExtensionHeader(m_file.Tell() - m_riffStart));
        return;
    }
    // Taken now because the video's length goes on growing in later RIFF chunks. The end of the
    // media is read after the standard indexes, which lie inside the media list, and before the
    // legacy index, which lies behind it.
    m_summary.frames = m_video->length;
    m_summary.mediaEnd = m_file.Tell();
    m_file.Write(avi::MakeLegacyIndex(std::exchange(m_legacyIndex, {})));
    m_summary.end = m_file.Tell();
}

void LAviMuxer::BeginExtension()
{
    // Set after EndRiff has closed the first RIFF chunk, as that call picks its way of closing by
    // this flag.
    m_summary.isExtended = true;
    m_riffStart = m_file.Tell();
    m_file.Write(avi::MakeExtensionHeader(0));
}

void LAviMuxer::MarkStandardIndexesAsJunk(const avi::Stream& stream)
{
    // Overwrites just the four letters of the identifier; the size behind them stays valid, so
    // readers can step over the chunk.
    for (const avi::SuperIndexEntry& index : stream.superIndex)
        m_file.WriteAt(index.position, AsBytes("JUNK"));
}

} // namespace tolvane
