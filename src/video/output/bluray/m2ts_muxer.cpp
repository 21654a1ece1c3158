/*
 * Interleaves pictures, sound and graphics into transport stream packets and stamps them with a
 * simulated arrival clock. Sound is queued until a picture with a later decoding time comes, or
 * until Finish. Before each unit, CatchUpTo writes the tables and clock references that are due,
 * and WriteUnit then cuts the unit into packets. BeginPacket goes before every packet, as it moves
 * the clock and the packet count on which the entry points rest. Packets gather in memory, and
 * Store hands them to the file at the end of each WritePacket. Finish closes the file and, for a
 * Blu-ray clip, writes the clip information.
 */
#include "video/output/bluray/m2ts_muxer.h"

#include "base/path.h"
#include "video/output/bluray/frame_rate.h"
#include "video/output/pes.h"

namespace tolvane {
namespace {

constexpr int64_t kTicksPerMs = pes::kTicksPerSecond / 1000;
constexpr int64_t kBdavStartMs = 600'000;
constexpr int64_t kPlainStartMs = 700;

constexpr int64_t kLeadTime = 500 * kTicksPerMs; // by which data arrives before it is decoded
constexpr int64_t kTablesInterval = 500 * kTicksPerMs;
constexpr int64_t kPcrInterval = 90 * kTicksPerMs * pes::kClockPerTick;
// The time one packet takes, in 27 MHz clocks: 188 * 8 bits at 48 Mbit/s last 1504 / 48
// microseconds, which is 846 clocks.
constexpr int64_t kPacketClock = 846; // 48 Mbit/s
constexpr int64_t kArrivalTimeMask = (1 << 30) - 1;
// A Blu-ray stream ends on a multiple of this many source packets, 32 * 192 = 6144 bytes.
constexpr uint32_t kAlignedUnitPackets = 32;

bool IsGraphicsSegmentWithoutDts(uint8_t type)
{
    constexpr uint8_t kPalette = 0x14, kEnd = 0x80;
    return type == kPalette || type == kEnd;
}

} // namespace

int64_t GetTransportStreamStartTime(const M2tsOutputSettings& settings)
{
    // Without an offset, a Blu-ray clip starts at 600,000 ms * 90 = 54,000,000 ticks and a plain
    // stream at 63,000.
    return ((settings.bdav ? kBdavStartMs : kPlainStartMs) + settings.ptsOffsetMs) * kTicksPerMs;
}

LM2tsMuxer::LM2tsMuxer(LMovieOutputFile& file, const LVideoOutputSettings& settings)
    : m_file(file), m_settings(settings.m2ts)
{
    m_clip.startTime = m_clip.lastTime = GetTransportStreamStartTime(m_settings);
    m_clip.frameRate = FitBluRayFrameRate(settings.edit.frameRate);
}

LM2tsMuxer::~LM2tsMuxer()
{
    // Does nothing after an earlier Finish, whose outcome is kept.
    Finish();
}

int LM2tsMuxer::AddVideoStream(const LVideoStreamFormat& format)
{
    m_clip.frameRate = FitBluRayFrameRate(format.frameRate);
    return kDiscVideoStream;
}

void LM2tsMuxer::SetVideoConfig(ByteSpan config)
{
    if (m_settings.bdav)
        m_videoConfig = ConvertExtradataToAnnexB(CodecId::H264, config).value_or(AnnexBConfig());
}

bool LM2tsMuxer::WritePacket(const LMediaPacket& packet, int stream)
{
    const bool isGraphics = stream == kDiscGraphicsStream && m_settings.bdav;
    // Packets of other streams are dropped and count as written, as are graphics in a plain
    // stream.
    if (stream != kDiscVideoStream && stream != kDiscAudioStream && !isGraphics)
        return true;
    // BuildPes reads the first byte of a graphics segment, so an empty packet must not get that
    // far.
    if (packet.data.empty() || m_outcome || !m_file.Ok())
        return false;
    m_clip.lastTime = std::max(m_clip.lastTime, m_clip.startTime + pes::ToTicks(packet.pts, packet));

    if (stream == kDiscAudioStream) {
        m_waitingSound.push_back(BuildPes(packet, stream));
    } else if (isGraphics) {
        const LTsPesPacket segment = BuildPes(packet, stream);
        CatchUpTo(segment.time);
        WriteUnit(m_graphics, segment.bytes);
        m_clip.isGraphics = true;
    } else if (!WritePicture(packet)) {
        return false;
    }
    return Store();
}

bool LM2tsMuxer::Finish()
{
    if (m_outcome)
        return *m_outcome;
    // No time reaches this limit, so all the sound still waiting goes out.
    WriteSoundBefore(INT64_MAX);
    // BeginPacket raises the count, which ends the loop: 100 packets get 28 null packets and
    // become 128.
    while (m_settings.bdav && m_clip.sourcePacketCount % kAlignedUnitPackets != 0) {
        BeginPacket();
        ts::WriteNullPacket(m_packets);
    }
    Store();
    m_outcome = m_file.Close() && (!m_settings.bdav || WriteClipInfo());
    return *m_outcome;
}

LM2tsMuxer::LTsPesPacket LM2tsMuxer::BuildPes(const LMediaPacket& packet, int stream) const
{
    pes::Header header{.streamId = stream == kDiscVideoStream ? pes::kVideoStream : pes::kPrivateStream1,
                       .flags = pes::kAligned,
                       .pts = m_clip.startTime + pes::ToTicks(packet.pts, packet)};
    const int64_t dts = packet.dts != kNoPacketTime ? m_clip.startTime + pes::ToTicks(packet.dts, packet) : header.pts;
    // A picture states its decoding time only if that differs from its presentation time. The
    // returned time is the decoding time even where the header leaves it out, as the interleaving
    // goes by it.
    if ((stream == kDiscVideoStream && dts != header.pts) ||
        (stream == kDiscGraphicsStream && !IsGraphicsSegmentWithoutDts(packet.data.front())))
        header.dts = dts;

    ByteWriter out;
    out.Reserve(header.Size() + packet.data.size());
    header.Write(out, packet.data.size());
    out.Bytes(packet.data);
    return {dts, out.Take()};
}

bool LM2tsMuxer::WritePicture(const LMediaPacket& packet)
{
    LMediaPacket converted;
    // A length size of 0 means that the packet is written as it came.
    const bool hasLengths = m_videoConfig.nalLengthSize > 0;
    if (hasLengths && !ConvertPacketToAnnexB(packet, m_videoConfig, converted))
        return false;
    const LTsPesPacket picture = BuildPes(hasLengths ? converted : packet, kDiscVideoStream);

    WriteSoundBefore(picture.time);
    CatchUpTo(picture.time);
    // The entry point must be taken after the sound, tables and clock references are written and
    // before the picture is: only then is the packet count the number of the picture's first
    // packet.
    if (packet.IsKeyFrame()) {
        const int64_t shown = pes::ToTicks(packet.pts, packet);
        m_clip.entryPoints.push_back({m_clip.startTime + shown, m_clip.sourcePacketCount});
        if (m_settings.keyPictureTimes)
            m_settings.keyPictureTimes->push_back(shown);
    }
    WriteUnit(m_video, picture.bytes);
    return true;
}

void LM2tsMuxer::WriteSoundBefore(int64_t time)
{
    // Sound with the same time as the picture stays behind it, to be written before a later one.
    for (; !m_waitingSound.empty() && m_waitingSound.front().time < time; m_waitingSound.pop_front()) {
        CatchUpTo(m_waitingSound.front().time);
        WriteUnit(m_audio, m_waitingSound.front().bytes);
    }
}

// Writes the tables and the clock references that are due before data that is decoded at that time.
void LM2tsMuxer::CatchUpTo(int64_t time)
{
    const int64_t clock = std::max<int64_t>(time - kLeadTime, 0) * pes::kClockPerTick;
    // The first unit sets both clocks, so that the stream does not have to run up from 0.
    if (!m_tablesTime)
        m_arrivalClock = m_nextPcrClock = clock;
    // A graphics clip gets its tables once, at its start.
    if (!m_tablesTime || (time - *m_tablesTime > kTablesInterval && !m_clip.isGraphics)) {
        WriteTables();
        m_tablesTime = time;
    }
    WriteDuePcrs(clock);
}

void LM2tsMuxer::WriteTables()
{
    const auto write = [this](ts::Pid pid, int counter, const LByteBuffer& section) {
        BeginPacket();
        ts::WritePayloadPacket(m_packets, pid, counter, true, section);
    };
    // The first two tables take the old counter and the third the new one: 0, 0, 1, then 1, 1, 2.
    // WritePayloadPacket keeps the low four bits.
    write(ts::kPatPid, m_tablesCounter, ts::BuildPat());
    write(ts::kPmtPid, m_tablesCounter, ts::BuildPmt(m_settings.bdav));
    write(ts::kSitPid, ++m_tablesCounter, ts::BuildSit());
}

void LM2tsMuxer::WriteDuePcrs(int64_t clock)
{
    for (; m_nextPcrClock <= std::max(clock, m_arrivalClock); m_nextPcrClock += kPcrInterval) {
        // An idle clock jumps ahead to the moment the reference is due, while a late one stays, as
        // it must not run backwards. The value is kept before BeginPacket moves the clock, so the
        // reference states the arrival time of its own packet.
        const int64_t now = m_arrivalClock = std::max(m_arrivalClock, m_nextPcrClock);
        BeginPacket();
        ts::WritePcrPacket(m_packets, now);
    }
}

void LM2tsMuxer::WriteUnit(Channel& channel, ByteSpan bytes)
{
    for (bool isFirst = true; !bytes.empty(); isFirst = false) {
        BeginPacket();
        bytes = bytes.subspan(ts::WritePayloadPacket(m_packets, channel.pid, channel.counter, isFirst, bytes));
        // The counter belongs to one PID and has four bits. Clock references between the packets
        // leave it alone, as they carry no payload.
        channel.counter = (channel.counter + 1) % 16;
        WriteDuePcrs(m_arrivalClock); // a large picture can take longer than their interval
    }
}

void LM2tsMuxer::BeginPacket()
{
    // The arrival time has 30 bits and wraps about every 39.8 seconds; the two bits above it stay
    // 0.
    if (m_settings.bdav)
        m_packets.U32Be(uint64_t(m_arrivalClock & kArrivalTimeMask));
    m_arrivalClock += kPacketClock;
    ++m_clip.sourcePacketCount;
}

bool LM2tsMuxer::Store()
{
    const bool written = m_packets.Size() == 0 || m_file.Write(m_packets.Data());
    // The buffer is emptied even after a failed write, so the same packets are not written twice.
    m_packets.Clear();
    return written;
}

bool LM2tsMuxer::WriteClipInfo() const
{
    const std::string& streamPath = m_settings.path.empty() ? m_file.Path() : m_settings.path;
    return WriteWholeFile(ChangeFileExtension(streamPath, ".clpi"), BuildClipInfoFile(m_clip));
}

} // namespace tolvane
