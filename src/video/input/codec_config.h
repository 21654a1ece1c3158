// Between the framings of H.264, HEVC and AAC: length-prefixed with a configuration record, as in MP4 (ISO/IEC
// 14496-15), and with start codes or ADTS headers, as in transport streams.
#pragma once

#include "base/bytes.h"
#include "codec/codec_id.h"
#include "codec/media_packet.h"

#include <optional>

namespace tolvane {

struct AnnexBConfig {
    LByteBuffer parameterSets; // each behind a start code
    int nalLengthSize = 0;     // 1 to 4; 0 when the stream has start codes already
};

// Reads an "avcC" or "hvcC" record. Bytes that are no such record are passed on as they are.
std::optional<AnnexBConfig> ConvertExtradataToAnnexB(CodecId codec, ByteSpan extradata);

// A key frame gets the parameter sets in front. `out` is another packet, whose memory is reused.
bool ConvertPacketToAnnexB(const LMediaPacket& packet, const AnnexBConfig& config, LMediaPacket& out);

// The NAL units of a stream with start codes, without the zeros that trail them.
std::vector<ByteSpan> SplitAnnexB(ByteSpan stream);

// Each unit behind a 32-bit length. Data without any start code stays as it is.
void AnnexBToLengthPrefixed(ByteSpan stream, ByteWriter& out);

} // namespace tolvane
