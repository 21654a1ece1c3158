// libavcodec as the decoder behind our own MP4 reader.
#pragma once

#include "base/settings.h"
#include "video/input/decoders/video_decoder.h"
#include "video/input/mp4/mp4_track.h"

namespace tolvane {

// Whether our own MP4 reader may hand a track to this decoder.
inline constexpr Setting<bool> kUseLibavcodec{"Conversions", "UseLibavcodec", false};

// Null unless it is H.264 or HEVC whose configuration announces 8-bit 4:2:0. All else is better served by the media
// file reader, which looks at a decoded picture before it settles on a format.
std::unique_ptr<LVideoDecoder> CreateLibavVideoDecoder(const Mp4VideoInfo& video, ByteSpan config);

} // namespace tolvane
