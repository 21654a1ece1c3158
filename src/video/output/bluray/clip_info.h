// The clip information file (".clpi") that describes a Blu-ray stream and tells players where they can enter it.
#pragma once

#include "base/bytes.h"
#include "video/output/video_output_settings.h"

namespace tolvane {

// A key picture.
struct LM2tsEpEntry {
    int64_t pts = 0;
    uint32_t sourcePacket = 0;
};

// Times count 90 kHz ticks, as they stand in the stream.
struct ClipInfo {
    uint32_t sourcePacketCount = 0;
    int64_t startTime = 0;
    int64_t lastTime = 0; // the latest presentation time
    BluRayFrameRate frameRate = BluRayFrameRate::Film;
    bool isGraphics = false; // interactive graphics, in place of video and sound
    std::vector<LM2tsEpEntry> entryPoints;
};

LByteBuffer BuildClipInfoFile(const ClipInfo& clip);

} // namespace tolvane
