#include "video/input/reader/media_input.h"

#include "audio/tags/id3_reader.h"
#include "base/bytes.h"
#include "base/file.h"
#include "codec/container_ends.h"
#include "codec/iso_media_edits.h"
#include "video/input/reader/stream_info.h"
#include "video/input/swf_parser.h"

#include <bit>
#include <thread>

namespace tolvane {
namespace {

// FFmpeg does not read the duration of a Flash movie from its header.
bool FixUpSwf(AVFormatContext& file, const std::string& path)
{
    const std::optional<LByteBuffer> bytes = ReadWholeFile(path);
    const std::optional<SwfMovie> movie = bytes ? ParseSwf(*bytes) : std::nullopt;
    const int video = FindBestVideoStream(file);
    if (!movie || video < 0)
        return false;
    file.duration = movie->GetDurationUs();
    file.streams[video]->duration = FromMicroseconds(file.duration, file.streams[video]->time_base);
    return true;
}

InputFormatPtr OpenFile(const std::string& path, bool ignoreEditLists)
{
    InputFormatPtr file = ignoreEditLists ? OpenLocalInput(path, nullptr, 0, true) : OpenLocalInputAfterId3Tags(path);
    if (file && IsContainer(*file, "swf") && !FixUpSwf(*file, path))
        return nullptr;
    return file;
}

bool IsSoundOrVideo(const AVStream& stream)
{
    return stream.codecpar->codec_type == AVMEDIA_TYPE_AUDIO || stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
}

// No container pads with a run of zeros this long: it is data that never came. Between packets, a shorter gap is the
// container's own; so is a shorter run at the end of the file, where a coded stream may end in zero bits.
constexpr int64_t kLongestPadding = 4096;
// A transport stream's packets of 188 bytes, 192 with the time stamps of a Blu-ray disc, each begin with a sync byte
// that is not zero, and the last ends the file.
constexpr int64_t kLongestTransportZeros = 187;
constexpr size_t kScanBlock = size_t{64} << 10;

// Whether the bytes from one position to the other hold a run of zeros longer than padding.
bool HoldsZeros(LBufferedFileReader& file, int64_t from, int64_t to)
{
    int64_t run = 0;
    LByteBuffer block(kScanBlock);
    for (int64_t at = from; at < to; at += int64_t(block.size())) {
        file.Seek(uint64_t(at));
        const size_t read = file.Read(MutableByteSpan(block.data(), size_t(std::min<int64_t>(to - at, kScanBlock))));
        if (read == 0)
            return false;
        for (size_t i = 0; i < read; ++i) {
            run = block[i] == 0 ? run + 1 : 0;
            if (run > kLongestPadding)
                return true;
        }
    }
    return false;
}

// Whether an element of the container, which states its own size, holds the zeros from `zerosFrom` to the end of the
// file: a Matroska Void element or an AVI JUNK chunk, where a writer kept room or a tagger took out what it held.
// Their headers end in the zeros where the size has zeros in its last bytes.
bool IsDeclaredPadding(LBufferedFileReader& file, int64_t zerosFrom)
{
    constexpr int64_t kLongestHeader = 12;
    const int64_t size = int64_t(file.Size());
    const int64_t from = std::max<int64_t>(zerosFrom - kLongestHeader, 0);
    const LByteBuffer bytes = file.ReadBytesAt(uint64_t(from), uint64_t(zerosFrom - from + kLongestHeader));
    for (size_t at = 0; at < bytes.size() && from + int64_t(at) < zerosFrom; ++at) {
        const int64_t start = from + int64_t(at);
        ByteReader header(ByteSpan(bytes).subspan(at));
        if (header.Remaining() >= 8 && AsText(header.Bytes(4)) == "JUNK") {
            const auto junk = int64_t(header.U32Le());
            if (start + 8 + junk <= size && start + 8 + junk + (junk & 1) >= size)
                return true;
            continue;
        }
        header = ByteReader(ByteSpan(bytes).subspan(at));
        constexpr uint8_t kVoid = 0xEC;
        if (header.U8() != kVoid || header.Remaining() == 0 || header.Rest()[0] == 0)
            continue;
        // EBML codes the size in 1 to 8 bytes, as many as the zeros before its first bit, and that one.
        const uint8_t first = header.U8();
        const int length = std::countl_zero(first) + 1;
        uint64_t voidSize = first & (0xFF >> length);
        for (int i = 1; i < length; ++i)
            voidSize = voidSize << 8 | header.U8();
        if (header.Ok() && voidSize <= uint64_t(size) && start + 1 + length + int64_t(voidSize) == size)
            return true;
    }
    return false;
}

// Whether the file ends in more zeros than its container could hold, all of them after a position.
bool EndsInZerosAfter(LBufferedFileReader& file, int64_t after, int64_t longestZeros)
{
    const int64_t size = int64_t(file.Size());
    const int64_t count = longestZeros + 1;
    if (size - count < after)
        return false;
    const LByteBuffer end = file.ReadBytesAt(uint64_t(size - count), uint64_t(count));
    if (int64_t(end.size()) != count || !std::ranges::all_of(end, [](uint8_t byte) { return byte == 0; }))
        return false;
    // Zeros that run back further are what a download left, and are not read through to find where they begin.
    constexpr int64_t kLongestStatedPadding = int64_t{16} << 20;
    return !IsDeclaredPadding(file, StartOfZerosAtTheEnd(file, std::max(after, size - kLongestStatedPadding)));
}

// Whether zeros run from within the last packet to well past where its data ends: where the headers of what follows
// it, or the container's own padding, were to be. A stream may well end in zeros of its own, as PCM sound does.
bool EndsInZerosPastPacket(LBufferedFileReader& file, int64_t packetAt, int64_t packetEnd)
{
    // A packet's data follows a header of its own, as a program stream's of up to 3 and 255 stuffing bytes.
    constexpr int64_t kLongestPacketHeader = 280;
    const int64_t size = int64_t(file.Size());
    if (size <= packetEnd + kLongestPacketHeader)
        return false;
    const int64_t zerosFrom = StartOfZerosAtTheEnd(file, packetAt);
    return zerosFrom <= packetEnd + kLongestPacketHeader && !IsDeclaredPadding(file, zerosFrom);
}

// Moves a packet's times, those that it has, by `shift`.
void ShiftTimes(AVPacket& packet, int64_t shift)
{
    if (packet.dts != AV_NOPTS_VALUE)
        packet.dts = av_sat_add64(packet.dts, shift);
    if (packet.pts != AV_NOPTS_VALUE)
        packet.pts = av_sat_add64(packet.pts, shift);
}

} // namespace

std::unique_ptr<MediaInput> MediaInput::Open(const std::string& path, bool ignoreEditLists)
{
    InputFormatPtr file = OpenFile(path, ignoreEditLists);
    return file ? std::make_unique<MediaInput>(path, std::move(file), ignoreEditLists) : nullptr;
}

MediaInput::MediaInput(std::string path, InputFormatPtr file, bool ignoreEditLists)
    : m_path(std::move(path)), m_file(std::move(file)), m_ignoreEditLists(ignoreEditLists), m_timeLine(*m_file)
{}

// Every stream is read, so that the positions of the packets show which bytes the demultiplexer passed over; but an
// ISO media file is read by its index, which places every sample, and FFmpeg skips the samples of the streams that
// are not wanted without reading them.
void MediaInput::SelectStream(int index)
{
    m_streamIndex = index;
    m_readsByIndex = IsContainer(*m_file, "mov");

    // Where the clock may jump, every input watches the same streams, so that all close the jumps alike. The video
    // also watches the sound, which tells how long its last picture stays.
    m_watchAll = m_file->iformat->flags & AVFMT_TS_DISCONT;
    m_companion = GetStream().codecpar->codec_type == AVMEDIA_TYPE_VIDEO ? FindAudioStream(*m_file, -1) : -1;
    m_watched.clear();
    m_editStarts.clear();
    if (m_readsByIndex && !m_ignoreEditLists) {
        const std::span streams(m_file->streams, m_file->nb_streams);
        const auto pictures = std::ranges::find_if(
            streams, [](AVStream* stream) { return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO; });
        if (pictures != streams.end())
            if (const int64_t delayUs = GetFirstPictureDelayUs(m_path); delayUs > 0)
                m_editStarts[(*pictures)->index] = FromMicroseconds(delayUs, (*pictures)->time_base);
        // FFmpeg makes a stream of each track, in their order.
        const std::vector<int64_t> startsUs = GetSetAsideEditStartsUs(m_path);
        for (size_t track = 0; track < std::min(startsUs.size(), streams.size()); ++track)
            if (startsUs[track] != 0)
                m_editStarts[int(track)] = FromMicroseconds(startsUs[track], streams[track]->time_base);
    }
    for (AVStream* stream : std::span(m_file->streams, m_file->nb_streams)) {
        m_watched.push_back(stream->index == index || stream->index == m_companion ||
                            (m_watchAll && IsSoundOrVideo(*stream)));
        stream->discard = m_readsByIndex && !m_watched.back() ? AVDISCARD_ALL : AVDISCARD_DEFAULT;
    }
}

bool MediaInput::IsWatched(const AVStream& stream) const
{
    if (size_t(stream.index) < m_watched.size())
        return m_watched[size_t(stream.index)];
    return m_watchAll && IsSoundOrVideo(stream); // one that turned up later
}

void MediaInput::NoteBytes(const AVPacket& packet)
{
    if (packet.pos < 0 || m_readsByIndex)
        return;
    if (m_readTo && packet.pos - *m_readTo > kLongestPadding && HoldsZeros(GetBytes(), *m_readTo, packet.pos)) {
        m_zerosFrom = std::min(m_zerosFrom.value_or(*m_readTo), *m_readTo);
        m_toAlign.assign(m_file->nb_streams, true);
        m_alignFrom = *m_readTo;
    }
    m_readTo = std::max(m_readTo.value_or(0), packet.pos + packet.size);
    if (packet.pos >= m_lastPacketAt) {
        m_lastPacketAt = packet.pos;
        m_lastPacketEnd = packet.pos + packet.size;
    }
}

// Where FFmpeg's AVI reader finds its way again after zeros, it numbers the packets on as if none were lost. The
// file's index then tells when each stream's next packet is due, by its position, and the times that follow move
// with it. Other readers take the times from the packets themselves.
void MediaInput::AlignWithIndex(AVPacket& packet, const AVStream& stream)
{
    const size_t index = size_t(packet.stream_index);
    const bool align =
        index < m_toAlign.size() && m_toAlign[index] && packet.pos >= m_alignFrom && IsContainer(*m_file, "avi");
    if (align) {
        m_toAlign[index] = false;
        const int count = avformat_index_get_entries_count(&stream);
        AVStream& indexed = const_cast<AVStream&>(stream);
        const auto entryAt = [&](int i) { return avformat_index_get_entry(&indexed, i); };
        // In time order, and so in the order of their positions. An entry may place the header of the packet's
        // chunk.
        constexpr int64_t kLongestChunkHeader = 16;
        int low = 0;
        for (int high = count; low < high;) {
            const int middle = low + (high - low) / 2;
            if (entryAt(middle)->pos < packet.pos - kLongestChunkHeader)
                low = middle + 1;
            else
                high = middle;
        }
        const int64_t stamp = packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts;
        if (low < count && entryAt(low)->pos <= packet.pos && stamp != AV_NOPTS_VALUE)
            m_indexShift[packet.stream_index] = entryAt(low)->timestamp - stamp;
    }
    const auto shift = m_indexShift.find(packet.stream_index);
    if (shift != m_indexShift.end())
        ShiftTimes(packet, shift->second);
}

// FFmpeg starts a track of an MP4 or MOV file with the first picture that its edit list shows. Where the edit starts
// between two pictures, that picture is shown after the edit begins, as the sound that starts with it is; on the disc,
// pictures and sound keep the times that they are shown at. Where FFmpeg sets the edit lists aside, each track still
// starts as the first edit that shows its media says, which passes over the encoders' delays.
void MediaInput::KeepEditStarts(AVPacket& packet) const
{
    const auto start = m_editStarts.find(packet.stream_index);
    if (start != m_editStarts.end())
        ShiftTimes(packet, start->second);
}

void MediaInput::NoteEnd(const AVPacket& packet, const AVStream& stream)
{
    const int64_t stamp = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (stamp == AV_NOPTS_VALUE)
        return;
    const int64_t endUs = ToMicroseconds(av_sat_add64(stamp, std::max<int64_t>(packet.duration, 0)), stream.time_base);
    m_furthestEndUs = std::max(m_furthestEndUs, endUs - m_timeLine.ToFileTimeUs(0));
}

// A packet that began before the zeros may come out after those that follow them, as in a transport stream.
bool MediaInput::IsPastZeros(const AVPacket& packet) const
{
    return m_zerosFrom && (packet.pos < 0 || packet.pos >= *m_zerosFrom);
}

LBufferedFileReader& MediaInput::GetBytes()
{
    if (!m_bytes)
        m_bytes.emplace(m_path);
    return *m_bytes;
}

// What lies past the samples of an ISO media file is boxes of its own, such as space of zeros that was kept for a
// longer index; a download that broke off leaves it with samples of zeros, which its decoders find.
bool MediaInput::IsUnfinished()
{
    if (m_isUnfinished)
        return *m_isUnfinished;
    LBufferedFileReader& bytes = GetBytes();
    if (m_readsByIndex)
        m_isUnfinished = AreBoxesUnfinished(bytes);
    else if ((IsContainer(*m_file, "matroska") && IsMatroskaUnfinished(bytes)) ||
             (IsContainer(*m_file, "avi") && AreRiffChunksUnfinished(bytes, m_lastPacketAt)))
        m_isUnfinished = true;
    else if (std::string_view(m_file->iformat->name) == "mpegts")
        m_isUnfinished = m_lastPacketAt >= 0 && EndsInZerosAfter(bytes, m_lastPacketAt, kLongestTransportZeros);
    else
        m_isUnfinished = m_lastPacketAt >= 0 && (EndsInZerosAfter(bytes, m_lastPacketAt, kLongestPadding) ||
                                                 EndsInZerosPastPacket(bytes, m_lastPacketAt, m_lastPacketEnd));
    return *m_isUnfinished;
}

bool MediaInput::StatesNoLength() const
{
    const std::string_view format = m_file->iformat->name;
    return format == "mpegts" || format == "mpeg";
}

bool MediaInput::ReadPacket(AVPacket& packet)
{
    constexpr int kMostRetries = 100;
    constexpr std::chrono::milliseconds kRetryPause(10);

    av_packet_unref(&packet);
    if (m_pending->size > 0) {
        av_packet_move_ref(&packet, m_pending.get());
        m_followsZeros = m_sharesPlaceAfterZeros = false;
        return true;
    }
    for (int retries = 0;; av_packet_unref(&packet)) {
        const int result = ReadInputPacket(*m_file, packet);
        if (result == AVERROR(EAGAIN) && ++retries < kMostRetries) {
            std::this_thread::sleep_for(kRetryPause);
            continue;
        }
        if (result < 0)
            return false;
        const AVStream& stream = *m_file->streams[packet.stream_index];
        NoteBytes(packet);
        AlignWithIndex(packet, stream);
        KeepEditStarts(packet);
        NoteEnd(packet, stream);
        if (IsWatched(stream) && IsSoundOrVideo(stream))
            m_timeLine.Place(packet, stream);
        if (packet.stream_index == m_streamIndex && packet.size > 0) {
            m_followsZeros = IsPastZeros(packet);
            m_sharesPlaceAfterZeros = !m_followsZeros && packet.pos >= 0 && packet.pos == m_pastZerosAt;
            if (m_followsZeros)
                m_zerosFrom.reset();
            if (!m_sharesPlaceAfterZeros)
                m_pastZerosAt = m_followsZeros ? packet.pos : -1;
            return true;
        }
    }
}

bool MediaInput::FeedDecoder(const CodecContext& decoder, AVPacket& packet, bool codedFrames, DamagedStretches& damage,
                             const std::function<int64_t(const AVPacket&)>& placeOf)
{
    if (!ReadPacket(packet)) {
        avcodec_send_packet(decoder.Get(), nullptr);
        return false;
    }
    const bool blank = IsBlankPacket({packet.data, size_t(packet.size)});
    const bool silence = blank && MayCodeSilenceAsZeros(*GetStream().codecpar, size_t(packet.size));
    if ((blank && ((codedFrames && !silence) || AdjoinsBlankCodedPacket(packet))) ||
        IsRefusal(decoder, avcodec_send_packet(decoder.Get(), &packet)))
        damage.Damaged(placeOf(packet));
    // What comes before a packet that follows zeros was lost; a stream that only pauses has lost nothing.
    else if (m_followsZeros && packet.pos >= 0)
        damage.DamagedBefore(packet.pos, m_lastFedAt);
    // FFmpeg's Ogg reader guesses the time of the first packet of a page after zeros from the one before, and gives
    // the page's own time to the packets after it, which lie at the same place: what was lost shows by their times.
    else if (m_followsZeros || m_sharesPlaceAfterZeros)
        damage.Damaged(placeOf(packet));
    m_lastFedAt = packet.pos >= 0 ? std::optional(packet.pos) : std::nullopt;
    return true;
}

// Silence of PCM sound is zeros, as is what a download left of it, and so may be that of a coded stream. Where a file
// is read by its index, the zeros of the packet run on into a packet of another stream, next to it in the file, that is
// all zeros though coded.
bool MediaInput::AdjoinsBlankCodedPacket(const AVPacket& packet)
{
    constexpr int kNearestEntries = 64;
    constexpr int64_t kLookedInto = 4096; // no coded packet starts with as many zeros
    if (!m_readsByIndex || packet.pos < 0 || packet.dts == AV_NOPTS_VALUE)
        return false;
    const int64_t end = packet.pos + packet.size;
    for (AVStream* stream : std::span(m_file->streams, m_file->nb_streams)) {
        if (stream->index == packet.stream_index || !HasCodedFrames(*stream->codecpar))
            continue;
        const int64_t time = av_rescale_q(packet.dts, GetStream().time_base, stream->time_base);
        const int near = std::max(av_index_search_timestamp(stream, time, AVSEEK_FLAG_ANY | AVSEEK_FLAG_BACKWARD), 0);
        const int count = avformat_index_get_entries_count(stream);
        for (int i = std::max(near - kNearestEntries, 0); i < std::min(near + kNearestEntries, count); ++i) {
            const AVIndexEntry& entry = *avformat_index_get_entry(stream, i);
            if (entry.pos != end && entry.pos + entry.size != packet.pos)
                continue;
            const LByteBuffer bytes =
                GetBytes().ReadBytesAt(uint64_t(entry.pos), uint64_t(std::min<int64_t>(entry.size, kLookedInto)));
            if (IsBlankPacket(bytes) && !MayCodeSilenceAsZeros(*stream->codecpar, size_t(entry.size)))
                return true;
        }
    }
    return false;
}

// A file without an index, such as a transport stream, is entered at any frame. So this backs off, ever further,
// until a key frame turns up in time.
bool MediaInput::SeekBefore(int64_t timeUs)
{
    if (IsContainer(*m_file, "swf"))
        return false;
    for (int64_t marginUs = 0; marginUs < timeUs; marginUs = std::max(2 * marginUs, kSecondUs))
        if (TrySeek(timeUs - marginUs, timeUs))
            return true;
    return Rewind();
}

bool MediaInput::TrySeek(int64_t positionUs, int64_t latestUs)
{
    // Matroska indexes only the video.
    const int video = IsContainer(*m_file, "matroska") ? FindMovingPictureStream(*m_file) : -1;
    const AVStream& guide = video >= 0 ? *m_file->streams[video] : GetStream();
    const int64_t position = FromMicroseconds(m_timeLine.ToFileTimeUs(positionUs), guide.time_base);
    if (av_seek_frame(m_file.get(), guide.index, position, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    m_timeLine.Restart();
    ForgetPositions();
    av_packet_unref(m_pending.get());

    for (const PacketPtr packet = MakePacket(); ReadPacket(*packet);) {
        const std::optional<int64_t> timeUs = GetShowingTimeUs(*packet, GetStream());
        if (timeUs && *timeUs > latestUs)
            return false;
        if (timeUs && (packet->flags & AV_PKT_FLAG_KEY)) {
            av_packet_move_ref(m_pending.get(), packet.get());
            return true;
        }
    }
    return false;
}

// Only opening it again brings every kind of file back to its very first packet.
bool MediaInput::Rewind()
{
    InputFormatPtr file = OpenFile(m_path, m_ignoreEditLists);
    if (!file || m_streamIndex >= int(file->nb_streams))
        return false;
    m_file = std::move(file);
    m_timeLine.Restart();
    ForgetPositions();
    av_packet_unref(m_pending.get());
    SelectStream(m_streamIndex);
    return true;
}

void MediaInput::ForgetPositions()
{
    m_lastFedAt.reset();
    m_readTo.reset();
    m_zerosFrom.reset();
    m_followsZeros = false;
    m_sharesPlaceAfterZeros = false;
    m_pastZerosAt = -1;
    m_toAlign.clear();
    m_indexShift.clear(); // a seek takes its times from the index
}

bool MediaInput::IsReachedByReading(int64_t fromUs, int64_t toUs) const
{
    if (toUs < fromUs || IsContainer(*m_file, "swf"))
        return false;
    if (toUs - fromUs <= kSecondUs / 2)
        return true;

    AVStream& stream = GetStream();
    const auto keyFrameAfter = [&](int64_t timeUs) {
        const int64_t time = FromMicroseconds(m_timeLine.ToFileTimeUs(timeUs), stream.time_base);
        return av_index_search_timestamp(&stream, time, 0);
    };
    const int next = keyFrameAfter(toUs);
    return next >= 0 && next == keyFrameAfter(fromUs);
}

} // namespace tolvane
