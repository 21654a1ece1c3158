// The "avcC" and "hvcC" records of ISO/IEC 14496-15, made from the parameter sets of H.264 and HEVC.
#pragma once

#include "base/bytes.h"
#include "codec/codec_id.h"

namespace tolvane {

bool StartsWithStartCode(ByteSpan bytes);

// For 8-bit 4:2:0 video whose units have 32-bit lengths. A configuration without start codes is taken to be a record
// already. Empty when a parameter set is missing.
LByteBuffer MakeConfigRecord(CodecId codec, ByteSpan config, double frameRate);

} // namespace tolvane
