/*
 * Writes the stsd box, which tells a player how a track is coded. WriteStsd opens one entry under
 * the codec's four letters and passes it to the sound or the picture writer. These add the
 * decoder's configuration, either as nested MPEG-4 descriptors in an esds box or as a
 * configuration record for H.264 and HEVC. The flavor decides on the vendor and quality fields and
 * on the wave atom around the esds of QuickTime sound.
 */
#include "video/output/iso/sample_entry.h"

#include "video/output/iso/config_record.h"

namespace tolvane {
namespace {

enum class DescriptorTag : uint8_t { Stream = 3, DecoderConfig = 4, DecoderSpecific = 5, SyncLayer = 6 };

// ISO/IEC 14496-1, 8.3.3. The length always takes four bytes of seven bits.
template <typename Content>
void WriteDescriptor(ByteWriter& out, DescriptorTag tag, Content content)
{
    out.U8(uint8_t(tag));
    // Four bytes are held free and patched once the content is written, so nothing moves when
    // descriptors nest. The last of them has the low seven bits and no continuation flag: a length
    // of 300 becomes 80 80 82 2C.
    out.U32Be(0);
    const size_t start = out.Position();
    content();
    const size_t length = out.Position() - start;
    for (size_t i = 0; i < 4; ++i)
        out.PatchU8(start - 1 - i, (length >> 7 * i & 0x7F) | (i > 0 ? 0x80 : 0));
}

int64_t AverageBitRate(const LIsoMediaTrack& track)
{
    int64_t bytes = 0;
    for (const LIsoMediaSample& sample : track.samples)
        bytes += sample.size;
    return Rescale(bytes * 8, track.timeScale, track.duration);
}

void WriteDecoderConfig(ByteWriter& out, const LIsoMediaTrack& track)
{
    constexpr uint8_t kMpeg4Visual = 0x20, kMpeg4Audio = 0x40, kMpeg1Audio = 0x6B;
    constexpr uint8_t kVisualStream = 0x11, kAudioStream = 0x15;
    const int64_t average = AverageBitRate(track);
    out.U8(!track.isAudio ? kMpeg4Visual : track.codec == CodecId::Mp3 ? kMpeg1Audio : kMpeg4Audio);
    out.U8(track.isAudio ? kAudioStream : kVisualStream);
    out.U24Be(0); // buffer size
    // The stated maximum is never below the measured average, even when the nominal rate is lower
    // or 0.
    out.U32Be(std::max<int64_t>(average, track.bitRate));
    out.U32Be(average);
    if (!track.config.empty())
        WriteDescriptor(out, DescriptorTag::DecoderSpecific, [&] { out.Bytes(track.config); });
}

void WriteEsds(ByteWriter& out, const LIsoMediaTrack& track, int trackId)
{
    constexpr uint8_t kPredefinedForMp4 = 2;
    const IsoBox esds(out, "esds", 0);
    WriteDescriptor(out, DescriptorTag::Stream, [&] {
        out.U16Be(trackId);
        out.U8(0); // flags
        WriteDescriptor(out, DescriptorTag::DecoderConfig, [&] { WriteDecoderConfig(out, track); });
        WriteDescriptor(out, DescriptorTag::SyncLayer, [&] { out.U8(kPredefinedForMp4); });
    });
}

void WriteWaveAtom(ByteWriter& out, const LIsoMediaTrack& track, int trackId)
{
    const IsoBox wave(out, "wave");
    {
        // The inner block closes this box before the esds starts, which makes the two siblings.
        const IsoBox format(out, "mp4a");
        out.Zeros(4);
    }
    WriteEsds(out, track, trackId);
    // The length is given because a string_view made from the bare literal would stop at the first
    // zero byte and be empty.
    const IsoBox terminator(out, {"\0\0\0\0", 4});
}

void WriteAudioSampleEntry(ByteWriter& out, const LIsoMediaTrack& track, int trackId, IsoMediaFlavor flavor)
{
    out.Zeros(8);
    out.U16Be(track.channels);
    out.U16Be(16); // bits a sample
    out.Zeros(4);
    out.U16Be(track.timeScale); // the sample rate, as 16.16
    out.U16Be(0);
    if (flavor == IsoMediaFlavor::QuickTime)
        WriteWaveAtom(out, track, trackId);
    else
        WriteEsds(out, track, trackId);
}

void WriteVideoSampleEntry(ByteWriter& out, const LIsoMediaTrack& track, int trackId, IsoMediaFlavor flavor)
{
    constexpr uint32_t kNormalQuality = 512;
    constexpr uint32_t k72Dpi = 72 << 16;
    const bool isQuickTime = flavor == IsoMediaFlavor::QuickTime;
    out.Zeros(4);                                 // version and revision
    out.PaddedText(isQuickTime ? "FFMP" : "", 4); // vendor
    out.U32Be(isQuickTime ? kNormalQuality : 0);  // temporal
    out.U32Be(isQuickTime ? kNormalQuality : 0);  // spatial
    out.U16Be(track.pictureSize.width);
    out.U16Be(track.pictureSize.height);
    out.U32Be(k72Dpi);
    out.U32Be(k72Dpi);
    out.Zeros(4);
    out.U16Be(1);      // frames in a sample
    out.Zeros(32);     // compressor name
    out.U16Be(24);     // depth
    out.U16Be(0xFFFF); // no colour table

    if (track.codec == CodecId::Mpeg4) {
        WriteEsds(out, track, trackId);
        return;
    }
    const IsoBox record(out, track.codec == CodecId::Hevc ? "hvcC" : "avcC");
    // The frame rate follows from the last sample: 30000 / 1001 is 29.97. A new track has a
    // sampleDuration of 0, so it must be set before this division.
    out.Bytes(MakeConfigRecord(track.codec, track.config, double(track.timeScale) / track.sampleDuration));
}

} // namespace

std::string_view SampleEntryType(CodecId codec)
{
    switch (codec) {
    case CodecId::Mpeg4:
        return "mp4v";
    case CodecId::H264:
        return "avc1";
    case CodecId::Hevc:
        return "hvc1";
    // Both codecs share these letters, and the object type inside the esds tells them apart.
    case CodecId::Aac:
    case CodecId::Mp3:
        return "mp4a";
    default:
        return {};
    }
}

void WriteStsd(ByteWriter& out, const LIsoMediaTrack& track, int trackId, IsoMediaFlavor flavor)
{
    const IsoBox stsd(out, "stsd", 0);
    // The single entry is number 1, the sample description that each stsc entry names. Its data
    // reference 1 is the one url box in dref.
    out.U32Be(1);
    const IsoBox entry(out, SampleEntryType(track.codec));
    out.Zeros(6);
    out.U16Be(1); // data reference
    (track.isAudio ? WriteAudioSampleEntry : WriteVideoSampleEntry)(out, track, trackId, flavor);
}

} // namespace tolvane
