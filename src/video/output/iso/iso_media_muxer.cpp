/*
 * Lays out an MP4 or QuickTime file as it grows: the type box, an optional reserve for the movie
 * box, then one media data box that takes the samples in the order they come. Tracks and their
 * configurations are set first, then come Start, WritePacket for each packet, and Finish. Each
 * packet adds an entry to its track's sample list, from which the movie box is made. With a
 * reserve, that box is rewritten in place from time to time, so that the file has an index before
 * Finish; once it has outgrown the reserve, it goes at the end.
 */
#include "video/output/iso/iso_media_muxer.h"

#include "services/crash/assertions.h"
#include "video/input/codec_config.h"
#include "video/output/codec_params.h"
#include "video/output/iso/config_record.h"
#include "video/output/iso/movie_box.h"
#include "video/output/iso/sample_entry.h"

#include <ctime>

namespace tolvane {
namespace {

constexpr size_t kBoxHeaderBytes = 8;
constexpr size_t kLargestSampleBytes = 10'000'000;
constexpr int kLeastVideoTimeScale = 10'000;
constexpr uint64_t kReserveBaseBytes = 2000;
// A reserve for 100 samples is 2000 + 3600 = 5600 bytes. The count is of the samples in both
// tracks together.
constexpr uint64_t kReserveBytesPerSample = 36;

void WriteBoxHeader(ByteWriter& out, uint64_t size, std::string_view type)
{
    out.U32Be(size);
    out.Text(type);
}

std::string_view CodecBrand(CodecId codec)
{
    return codec == CodecId::Mpeg4 ? "mpg4" : codec == CodecId::Hevc ? "hevc" : codec == CodecId::H264 ? "avc1" : "";
}

bool HasStartCodes(const LIsoMediaTrack& track)
{
    return (track.codec == CodecId::H264 || track.codec == CodecId::Hevc) && StartsWithStartCode(track.config);
}

} // namespace

LIsoMediaMuxer::LIsoMediaMuxer(LMovieOutputFile& file, const LVideoOutputSettings& settings, IsoMediaFlavor flavor)
    : m_file(file), m_flavor(flavor), m_videoCodec(settings.videoCodec),
      m_reserveBytes(settings.headerReserveCount > 0
                         ? kReserveBaseBytes + kReserveBytesPerSample * uint64_t(settings.headerReserveCount)
                         : 0)
{}

int LIsoMediaMuxer::AddVideoStream(const LVideoStreamFormat& format)
{
    const LRational frameDuration = FrameRateToTimeBase(format.frameRate);
    LIsoMediaTrack track;
    track.codec = m_videoCodec;
    track.pictureSize = {RoundUp(format.image.width, 2), RoundUp(format.image.height, 2)};
    // Doubling keeps a frame's duration a whole number of units: a frame of 1/25 s takes the scale
    // from 25 to 12800 and lasts 512, while 1001/30000 s stays at 30000 and lasts 1001.
    track.timeScale = frameDuration.den;
    while (track.timeScale < kLeastVideoTimeScale)
        track.timeScale *= 2;
    track.sampleDuration = int(Rescale(frameDuration.num, track.timeScale, frameDuration.den));
    return AddTrack(std::move(track));
}

int LIsoMediaMuxer::AddAudioStream(const AudioStreamParams& params)
{
    LIsoMediaTrack track;
    track.isAudio = true;
    track.codec = params.codec;
    track.channels = params.channels > 0 ? params.channels : 2;
    track.bitRate = params.bitRate * 1000;
    track.timeScale = params.sampleRate;
    track.sampleDuration = GetAudioFrameSamples(params.codec, params.sampleRate);
    return AddTrack(std::move(track));
}

LIsoMediaTrack* LIsoMediaMuxer::FindTrack(bool isAudio)
{
    const auto found = std::ranges::find(m_tracks, isAudio, &LIsoMediaTrack::isAudio);
    return found == m_tracks.end() ? nullptr : &*found;
}

int LIsoMediaMuxer::AddTrack(LIsoMediaTrack track)
{
    // There is one track of each kind at most, since FindTrack tells them apart by kind alone. A
    // codec without a sample entry is refused too.
    if (FindTrack(track.isAudio) || SampleEntryType(track.codec).empty() || track.timeScale <= 0)
        return -1;
    m_tracks.push_back(std::move(track));
    return int(m_tracks.size()) - 1;
}

void LIsoMediaMuxer::SetConfig(bool isAudio, ByteSpan config)
{
    if (LIsoMediaTrack* track = FindTrack(isAudio))
        track->config.assign(config.begin(), config.end());
}

bool LIsoMediaMuxer::Start()
{
    ByteWriter out;
    WriteFtyp(out);
    m_reserveStart = out.Size();
    if (m_reserveBytes > 0) {
        WriteBoxHeader(out, 0, "moov");
        WriteBoxHeader(out, m_reserveBytes - kBoxHeaderBytes, "free");
        // The movie header and the free box inside it fill the reserve exactly, so later rewrites
        // of the reserve end where the next box begins.
        out.PadTo(m_reserveStart + m_reserveBytes);
    }
    // Room for the media data's size to grow to 64 bits.
    WriteBoxHeader(out, kBoxHeaderBytes, m_flavor == IsoMediaFlavor::QuickTime ? "wide" : "free");
    WriteBoxHeader(out, 0, "mdat");
    // Points just past the media data's header. Being above 0, it also marks the muxer as started
    // for WritePacket and Finish.
    m_mediaStart = out.Size();
    return m_file.Write(out.Data());
}

void LIsoMediaMuxer::WriteFtyp(ByteWriter& out) const
{
    constexpr uint32_t kMinorVersion = 512;
    const std::string_view majorBrand = m_flavor == IsoMediaFlavor::QuickTime ? "qt  " : "isom";
    const IsoBox ftyp(out, "ftyp");
    out.Text(majorBrand);
    out.U32Be(kMinorVersion);
    out.Text(majorBrand);
    if (m_flavor == IsoMediaFlavor::Mp4) {
        out.Text("iso2");
        out.Text(CodecBrand(m_videoCodec));
        out.Text("mp41");
    }
}

bool LIsoMediaMuxer::WritePacket(const LMediaPacket& packet, int stream)
{
    if (m_mediaStart == 0 || stream < 0 || stream >= std::ssize(m_tracks))
        return false;
    if (packet.data.empty())
        return m_file.Ok();
    if (packet.data.size() > kLargestSampleBytes) {
        ReportAssertion("PKT_SZ", std::ssize(packet.data));
        return false;
    }

    LIsoMediaTrack& track = m_tracks[size_t(stream)];
    m_converted.Clear();
    // The track's configuration, not the packet, tells whether the units have start codes, so
    // SetConfig has to come before the first packet.
    if (HasStartCodes(track))
        AnnexBToLengthPrefixed(packet.data, m_converted);
    AddSample(track, packet, HasStartCodes(track) ? m_converted.Data() : ByteSpan(packet.data));

    if (!track.isAudio && IsRefreshDue(packet)) {
        // The size goes first, so that the media data box covers the samples that the new movie
        // box points to.
        WriteMdatSize();
        // One failure ends the refreshes for good, as the sample lists only grow.
        m_outgrewReserve = !WriteIntoReserve(MakeMovieBox(m_tracks, m_flavor, m_durationMs));
    }
    return m_file.Ok();
}

void LIsoMediaMuxer::AddSample(LIsoMediaTrack& track, const LMediaPacket& packet, ByteSpan data)
{
    // Audio is timed by counting its samples, so packet times are ignored there. Video with one
    // time missing uses the other for both, which makes the offset 0; with both missing it is
    // counted like audio.
    const auto inTrackScale = [&](int64_t time, int64_t otherTime) {
        if (track.isAudio || (time == kNoPacketTime && otherTime == kNoPacketTime))
            return std::ssize(track.samples) * track.sampleDuration;
        return Rescale(time != kNoPacketTime ? time : otherTime, int64_t{packet.timeBaseNum} * track.timeScale,
                       packet.timeBaseDen);
    };
    const int64_t pts = inTrackScale(packet.pts, packet.dts);
    const int64_t dts = inTrackScale(packet.dts, packet.pts);
    // The file position is taken before the data is written, so it is where this sample begins.
    track.samples.push_back({m_file.Tell(), dts, int32_t(pts - dts), uint32_t(data.size()), packet.IsKeyFrame()});
    // With B pictures the packet that comes last need not be the one shown last, so the longest
    // extent so far is kept, measured from the first sample's presentation time.
    track.duration = std::max(track.duration, pts - track.samples.front().PresentationTime() + track.sampleDuration);
    m_file.Write(data);
}

bool LIsoMediaMuxer::IsRefreshDue(const LMediaPacket& packet)
{
    if (m_reserveBytes == 0 || m_outgrewReserve || packet.pts == kNoPacketTime || packet.timeBaseDen == 0)
        return false;
    // At most one refresh for each new second: of the movie's own time in QuickTime, of the clock
    // in MP4.
    const int64_t second = m_flavor == IsoMediaFlavor::QuickTime ? packet.pts * packet.timeBaseNum / packet.timeBaseDen
                                                                 : int64_t{std::time(nullptr)};
    if (second <= m_lastRefreshSecond)
        return false;
    m_lastRefreshSecond = second;
    return true;
}

void LIsoMediaMuxer::WriteMdatSize()
{
    constexpr uint32_t kSizeFollows = 1;
    // Measured from the file's end, so nothing but samples may have been written since Start.
    const uint64_t payload = m_file.Tell() - m_mediaStart;
    ByteWriter header;
    if (payload + kBoxHeaderBytes <= UINT32_MAX) {
        WriteBoxHeader(header, payload + kBoxHeaderBytes, "mdat");
    } else {
        WriteBoxHeader(header, kSizeFollows, "mdat");
        // The 64-bit form needs 16 bytes of header. It begins 8 bytes earlier, over the small box
        // that Start put there, and the samples stay where they are.
        header.U64Be(payload + 2 * kBoxHeaderBytes);
    }
    m_file.WriteAt(m_mediaStart - header.Size(), header.Data());
}

// False, with nothing written, when it does not fit. A free box takes the rest of the reserve.
bool LIsoMediaMuxer::WriteIntoReserve(ByteSpan moov)
{
    // Eight bytes must be left over for the free box's header, so a movie box that fills the
    // reserve exactly is refused. Without a reserve this is always false.
    if (moov.size() + kBoxHeaderBytes > m_reserveBytes)
        return false;
    ByteWriter out;
    out.Bytes(moov);
    WriteBoxHeader(out, m_reserveBytes - moov.size(), "free");
    m_file.Flush(); // a reader must not meet a header that is ahead of the samples
    m_file.WriteAt(m_reserveStart, out.Data());
    return true;
}

bool LIsoMediaMuxer::Finish()
{
    if (m_mediaStart == 0)
        return false;
    // Must come before the movie box is appended, or the media data would take that box in.
    WriteMdatSize();
    const LByteBuffer moov = MakeMovieBox(m_tracks, m_flavor, m_durationMs);
    if (!WriteIntoReserve(moov)) {
        m_file.Write(moov);
        WriteIntoReserve({}); // frees it, if there is one
    }
    // Later calls of WritePacket and Finish now return false.
    m_mediaStart = 0;
    return m_file.Close();
}

} // namespace tolvane
