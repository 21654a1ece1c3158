/*
 * Cuts the byte stream of libavformat's muxer into DVD packs, writes them to one segment file
 * after another and notes in the VOBU table where things lie. Packets go to the base class, whose
 * output comes back through WriteBytes. Full packs pass to WriteSegmented, which changes files
 * when needed and, if there is a table, has the pack scanned for PES headers. The state they share
 * is m_packCount, the sector of the pack at hand; WritePacket compares it before and after the
 * base call to see whether packs went out.
 */
#include "video/output/libav/dvd_pack_sink.h"

#include "video/output/dvd/vob_muxer.h"

namespace tolvane {
namespace {

constexpr int kDvdMuxRate = 10'080'000;
constexpr uint8_t kFirstAudioSubstream = 0x80;
constexpr uint8_t kFirstMpegAudioStream = 0xC0;

struct PesPacket {
    uint8_t streamId = 0;
    std::optional<int64_t> pts;
    std::optional<int64_t> dts;
    uint8_t firstByte = 0; // of the payload

    bool IsVideo() const { return streamId >= pes::kVideoStream; }
    // Private stream 1 carries subpictures as well as sound, and the first payload byte tells them
    // apart: 0x80 and above is sound.
    bool IsAudio() const
    {
        return streamId == pes::kPrivateStream1 ? firstByte >= kFirstAudioSubstream
                                                : streamId >= kFirstMpegAudioStream && !IsVideo();
    }
};

int64_t ReadTimeStamp(ByteReader& in)
{
    // The 33 bits lie in parts of 3, 15 and 15, each followed by a marker bit. 90000 is stored as
    // 0, 2 and 24464, since 2 * 32768 + 24464 is 90000.
    const uint64_t field = in.BigEndian(5);
    return int64_t((field >> 33 & 7) << 30 | (field >> 17 & 0x7FFF) << 15 | (field >> 1 & 0x7FFF));
}

// ISO/IEC 13818-1, 2.4.3.6.
PesPacket ReadPesPacket(ByteReader& pack)
{
    PesPacket packet;
    packet.streamId = uint8_t(pack.U32Be());
    // Taking out the whole packet leaves the pack at the next start code, however little of the
    // body is read.
    ByteReader body = pack.Sub(pack.U16Be());
    if (packet.streamId != pes::kPrivateStream1 && packet.streamId < kFirstMpegAudioStream)
        return packet; // it has no header
    body.Skip(1);
    const uint8_t flags = body.U8();
    ByteReader header = body.Sub(body.U8());
    if ((flags & 0x80) != 0)
        packet.pts = ReadTimeStamp(header);
    if ((flags & 0x40) != 0)
        packet.dts = ReadTimeStamp(header);
    packet.firstByte = body.U8();
    return packet;
}

} // namespace

DvdPackSink::DvdPackSink(LMovieOutputFile& file, const LVideoOutputSettings& settings, VobuTable* table)
    : LLibavMuxer(file, settings), m_settings(settings.vob), m_table(table)
{
    m_settings.number = std::max(m_settings.number, 1);
}

void DvdPackSink::SetHeaderOptions(FFmpegOptions& options)
{
    // WriteBytes cuts at this size and the scan skips a pack header after each cut, so libavformat
    // has to use the same size.
    options.Set("packetsize", int64_t{vob::kPackBytes});
    options.Set("muxrate", kDvdMuxRate);
}

bool DvdPackSink::WritePacket(const LMediaPacket& packet, int stream)
{
    const uint32_t packsBefore = m_packCount;
    if (!LLibavMuxer::WritePacket(packet, stream))
        return false;
    // Looked up after the base call, which may have added a VOBU to the table.
    VobuEntry* vobu = CurrentVobu();
    if (stream != m_video->index)
        return true;
    m_lastPictureTime = std::max(m_lastPictureTime, pes::ToTicks(packet.pts, packet));
    // A VOBU that began during this call has a sector of at least packsBefore and is passed over.
    // Otherwise sector 100 and packsBefore 130 store 30. A 0 marks a free slot; when none is left,
    // the end is dropped.
    if (vobu && !packet.IsKeyFrame() && m_packCount > packsBefore && packsBefore > vobu->sector) {
        if (const auto end = std::ranges::find(vobu->referenceEnds, 0U); end != vobu->referenceEnds.end())
            *end = packsBefore - vobu->sector;
    }
    return true;
}

bool DvdPackSink::Finish()
{
    const bool isComplete = LLibavMuxer::Finish();
    if (VobuEntry* vobu = CurrentVobu())
        vobu->endTime = std::max(vobu->endTime, m_lastPictureTime);
    return isComplete;
}

bool DvdPackSink::WriteBytes(ByteSpan bytes)
{
    for (ByteReader in(bytes); !in.AtEnd();) {
        const ByteSpan piece = in.Bytes(std::min(in.Remaining(), vob::kPackBytes - m_partialPack.size()));
        m_partialPack.insert(m_partialPack.end(), piece.begin(), piece.end());
        if (m_partialPack.size() < vob::kPackBytes)
            break;
        if (!WriteSegmented(m_partialPack))
            return false;
        m_partialPack.clear();
    }
    return true;
}

bool DvdPackSink::WriteSegmented(ByteSpan pack)
{
    // The limit is checked between packs, so no pack straddles two files. m_packCount is not
    // reset, and sectors keep counting across segments.
    if (int64_t(m_file.Tell()) >= std::min(kVobSegmentBytes, m_settings.splitBytes)) {
        const std::optional<std::string> next = NextVobPartPath(m_file.Path(), m_settings, m_segment++);
        if (!next || !m_file.ContinueIn(*next))
            return false;
    }
    // The scan goes before the count and the write, while m_packCount is still this pack's own
    // sector and Tell its offset.
    if (m_table)
        ScanProgramStreamPack(pack);
    ++m_packCount;
    return m_file.Write(pack);
}

void DvdPackSink::ScanProgramStreamPack(ByteSpan pack)
{
    ByteReader in(pack);
    in.Skip(vob::kPackHeaderBytes);
    for (bool isNavPack = false; ByteReader(in).U24Be() == 1;) {
        const PesPacket packet = ReadPesPacket(in);
        // A navigation pack has two packets of this stream, and just the first may open a VOBU.
        if (packet.streamId == pes::kPrivateStream2 && !std::exchange(isNavPack, true)) {
            m_hasNavPack = true;
            m_table->push_back(
                {.sector = m_packCount, .fileOffset = int64_t(m_file.Tell()), .vobId = 1, .partNumber = m_segment});
        }
        VobuEntry* vobu = CurrentVobu();
        if (!vobu)
            continue;
        // Counts the current pack too: sector 100 and pack 104 make a length of 5.
        vobu->length = m_packCount + 1 - vobu->sector;
        if (packet.IsAudio() && vobu->firstAudioPack == 0)
            vobu->firstAudioPack = m_packCount - vobu->sector;
        if (!packet.IsVideo())
            continue;
        if (vobu->videoPosition == 0)
            vobu->videoPosition = int64_t(m_packCount * vob::kPackBytes);
        if (vobu->firstVideoDts == 0)
            vobu->firstVideoDts = packet.dts.value_or(0);
        if (vobu->startTime < 0)
            vobu->startTime = packet.pts.value_or(-1);
        vobu->endTime = packet.pts.value_or(vobu->endTime);
    }
}

} // namespace tolvane
