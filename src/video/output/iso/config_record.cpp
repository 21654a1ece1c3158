/*
 * Builds a decoder configuration record from parameter sets in start code form, and passes on a
 * configuration that has no start codes. The sets are picked out by unit type and copied whole,
 * while the fields before them are read from the sequence set. An empty result means that no
 * record could be made.
 */
#include "video/output/iso/config_record.h"

#include "video/input/codec_config.h"

#include <cmath>

namespace tolvane {
namespace {

constexpr size_t kShortestRecord = 7;
constexpr uint8_t kRecordVersion = 1;
constexpr uint8_t kFourByteLengths = 3;

ByteSpan FindLastUnit(CodecId codec, ByteSpan stream, int type)
{
    ByteSpan found;
    for (const ByteSpan unit : SplitAnnexB(stream)) {
        // The type of an HEVC unit is in bits 1 to 6 of its first byte, that of an H.264 unit in
        // the low five: 0x42 gives 33 and 0x67 gives 7. Where a type repeats, the last unit wins.
        if (!unit.empty() && (codec == CodecId::Hevc ? unit[0] >> 1 & 0x3F : unit[0] & 0x1F) == type)
            found = unit;
    }
    return found;
}

void WriteUnit(ByteWriter& out, ByteSpan unit)
{
    out.U16Be(unit.size());
    out.Bytes(unit);
}

// 5.3.3.1.
LByteBuffer MakeAvcRecord(ByteSpan stream)
{
    constexpr int kSequenceSet = 7, kPictureSet = 8;
    const ByteSpan sps = FindLastUnit(CodecId::H264, stream, kSequenceSet);
    const ByteSpan pps = FindLastUnit(CodecId::H264, stream, kPictureSet);
    if (sps.size() < 4 || pps.empty())
        return {};
    ByteWriter out;
    out.U8(kRecordVersion);
    out.Bytes(sps.subspan(1, 3)); // profile, compatibility, level
    // The low two bits hold the length's size less one, so 3 means four bytes. The reserved bits
    // above them are ones.
    out.U8(0xFC | kFourByteLengths);
    out.U8(0xE0 | 1); // one sequence set
    WriteUnit(out, sps);
    out.U8(1); // one picture set
    WriteUnit(out, pps);
    return out.Take();
}

// ITU-T H.265, 7.3.1.1: a 3 that follows two zeros is no part of the payload.
LByteBuffer WithoutEmulationPrevention(ByteSpan unit)
{
    LByteBuffer payload;
    int zeros = 0;
    for (const uint8_t byte : unit) {
        if (zeros < 2 || byte != 3)
            payload.push_back(byte);
        // The dropped 3 also resets the count, so 0 0 3 0 0 3 1 becomes 0 0 0 0 1.
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return payload;
}

// 8.3.3.1.
LByteBuffer MakeHevcRecord(ByteSpan stream, double frameRate)
{
    constexpr int kVideoSet = 32, kSequenceSet = 33, kPictureSet = 34;
    constexpr uint8_t kCompleteArray = 0x80;
    // Profile and level are read at fixed offsets, which an escape byte among them would shift.
    // The units written below keep their escapes.
    const LByteBuffer sps = WithoutEmulationPrevention(FindLastUnit(CodecId::Hevc, stream, kSequenceSet));
    ByteReader in(sps);
    in.Skip(2); // the unit's header
    const int layering = in.U8();
    const int temporalLayers = (layering >> 1 & 7) + 1;
    const int nested = layering & 1;

    ByteWriter out;
    out.U8(kRecordVersion);
    out.Bytes(in.Bytes(12)); // profile, tier and level
    out.U16Be(0xF000);       // no spatial segmentation
    out.U8(0xFC);            // parallelism unknown
    out.U8(0xFC | 1);        // 4:2:0
    out.U8(0xF8);            // luma bits beyond eight
    out.U8(0xF8);            // chroma bits beyond eight
    // In 1/256 of a frame per second: 25 gives 6400. From 255 up the 16-bit field is left at 0,
    // unspecified.
    out.U16Be(frameRate < 255 ? std::lround(frameRate * 256) : 0);
    out.U8(temporalLayers << 3 | nested << 2 | kFourByteLengths);
    out.U8(3); // arrays
    for (const int type : {kVideoSet, kSequenceSet, kPictureSet}) {
        const ByteSpan unit = FindLastUnit(CodecId::Hevc, stream, type);
        // A sequence set too short for the reads above also ends here, before the record is
        // returned.
        if (unit.empty() || !in.Ok())
            return {};
        out.U8(kCompleteArray | type);
        out.U16Be(1);
        WriteUnit(out, unit);
    }
    return out.Take();
}

} // namespace

bool StartsWithStartCode(ByteSpan bytes)
{
    return ByteReader(bytes).U24Be() == 1 || ByteReader(bytes).U32Be() == 1;
}

LByteBuffer MakeConfigRecord(CodecId codec, ByteSpan config, double frameRate)
{
    if (config.size() < kShortestRecord)
        return {};
    if (!StartsWithStartCode(config))
        return {config.begin(), config.end()};
    return codec == CodecId::Hevc ? MakeHevcRecord(config, frameRate) : MakeAvcRecord(config);
}

} // namespace tolvane
