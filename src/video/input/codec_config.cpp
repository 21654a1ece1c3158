/*
 * Rewrites configuration records and packets from length-prefixed units to start codes, and
 * streams back again. ConvertExtradataToAnnexB yields the AnnexBConfig that ConvertPacketToAnnexB
 * then needs for each packet, since the width of the length fields stands only in the record. The
 * way back needs no configuration: it searches for start codes.
 */
#include "video/input/codec_config.h"

#include "base/bits.h"

namespace tolvane {
namespace {

constexpr uint32_t kStartCode = 1; // in three bytes or in four

std::optional<AnnexBConfig> AvcConfigToAnnexB(ByteReader in)
{
    in.Skip(4); // version, profile, compatibility, level
    // The low two bits hold the size less one: 0xFF gives 4.
    const int nalLengthSize = (in.U8() & 3) + 1;

    ByteWriter out;
    const auto copySets = [&](int count) {
        for (; count > 0; --count) {
            out.U24Be(kStartCode);
            out.Bytes(in.Bytes(in.U16Be()));
        }
    };
    copySets(in.U8() & 0x1F); // sequence parameter sets
    copySets(in.U8());        // picture parameter sets
    // One check after all reads covers a record that ends early; both counts come from single
    // bytes, so the loops stay short.
    if (!in.Ok())
        return std::nullopt;
    return AnnexBConfig{out.Take(), nalLengthSize};
}

std::optional<AnnexBConfig> HevcConfigToAnnexB(ByteReader in)
{
    constexpr int kVideoParameterSet = 32, kPictureParameterSet = 34;
    constexpr int kMostUnits = 1000;

    in.Skip(21); // profile, level and picture format
    const int nalLengthSize = (in.U8() & 3) + 1;

    ByteWriter out;
    for (int arrays = in.U8(); arrays > 0; --arrays) {
        const int type = in.U8() & 0x3F;
        const int units = in.U16Be();
        if (units < 1 || units > kMostUnits)
            return std::nullopt;
        for (int i = 0; i < units; ++i) {
            // Read whatever its type, so that the reader moves on to the next unit; other types,
            // such as SEI, are left out of the result.
            const ByteSpan unit = in.Bytes(in.U16Be());
            if (type >= kVideoParameterSet && type <= kPictureParameterSet) {
                out.U32Be(kStartCode);
                out.Bytes(unit);
            }
        }
    }
    if (!in.Ok())
        return std::nullopt;
    return AnnexBConfig{out.Take(), nalLengthSize};
}

size_t FindStartCode(ByteSpan stream, size_t from)
{
    // The length is given because the literal starts with zeros. A four-byte code is found at its
    // second byte.
    return AsText(stream).find(std::string_view("\0\0\1", 3), from);
}

// Gives `out` the packet's times and flags, and returns an empty writer over its memory.
ByteWriter StartPacketLike(const LMediaPacket& packet, LMediaPacket& out)
{
    // The memory is taken out before the assignment below replaces the whole packet.
    ByteWriter writer(std::move(out.data));
    writer.Clear();
    out = {packet.pts, packet.dts, packet.timeBaseNum, packet.timeBaseDen, packet.flags};
    return writer;
}

} // namespace

std::optional<AnnexBConfig> ConvertExtradataToAnnexB(CodecId codec, ByteSpan extradata)
{
    constexpr uint8_t kRecordVersion = 1;
    if (extradata.empty())
        return std::nullopt;
    // Data with start codes begins with a zero, so it takes this way, and nalLengthSize stays 0.
    if (extradata[0] != kRecordVersion)
        return AnnexBConfig{LByteBuffer(extradata.begin(), extradata.end())};
    if (codec == CodecId::H264)
        return AvcConfigToAnnexB(ByteReader(extradata));
    if (codec == CodecId::Hevc)
        return HevcConfigToAnnexB(ByteReader(extradata));
    return std::nullopt;
}

bool ConvertPacketToAnnexB(const LMediaPacket& packet, const AnnexBConfig& config, LMediaPacket& out)
{
    if (config.nalLengthSize == 0 || packet.data.empty())
        return false;
    ByteWriter writer = StartPacketLike(packet, out);
    if (packet.IsKeyFrame())
        writer.Bytes(config.parameterSets);
    for (ByteReader in(packet.data); !in.AtEnd();) {
        const ByteSpan unit = in.Bytes(in.BigEndian(config.nalLengthSize));
        // A zero length makes the whole packet fail; `out` then has the times but not the units
        // written so far.
        if (unit.empty())
            return false;
        writer.U32Be(kStartCode);
        writer.Bytes(unit);
    }
    out.data = writer.Take();
    return true;
}

std::vector<ByteSpan> SplitAnnexB(ByteSpan stream)
{
    std::vector<ByteSpan> units;
    for (size_t code = FindStartCode(stream, 0); code != std::string_view::npos;) {
        const size_t start = code + 3;
        code = FindStartCode(stream, start);
        size_t end = std::min(code, stream.size());
        // Also takes off the first zero of a following four-byte code. In 00 00 01 67 42 00 00 00
        // 01 68 the next code is found at 6, and the zero at 5 is dropped, which leaves 67 42.
        while (end > start && stream[end - 1] == 0)
            --end;
        if (end > start)
            units.push_back(stream.subspan(start, end - start));
    }
    // The spans point into `stream`, which must outlive them.
    return units;
}

void AnnexBToLengthPrefixed(ByteSpan stream, ByteWriter& out)
{
    if (FindStartCode(stream, 0) == std::string_view::npos)
        return out.Bytes(stream);
    for (const ByteSpan unit : SplitAnnexB(stream)) {
        // 00 00 01 67 42 becomes 00 00 00 02 67 42.
        out.U32Be(unit.size());
        out.Bytes(unit);
    }
}

} // namespace tolvane
