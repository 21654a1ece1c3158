// What follows from the output settings: quality presets, estimated bit rates, device profiles, needed components.
#pragma once

#include "base/task_context.h"
#include "image/buffer/rectangle.h"
#include "video/output/video_output_settings.h"

namespace tolvane {

// For each channel; 0 for a codec without a fixed frame.
int GetAudioFrameSamples(CodecId codec, int sampleRate);

// In kbit/s: the bit rate that is set, or the one that the quality stands for.
int GetStereoBitRate(const AudioRateControl& control);

// The codec's own quantiser or quality level for a quality of 0 to 4; -1 for a codec that has none.
int GetCodecQualityRow(CodecId codec, int quality);

struct VideoBitRates {
    int average = 0; // in kbit/s
    int maximum = 0;
};

// For H.263, RealVideo 2, FLV1 and VP8, which are driven by bit rate alone; empty for the others.
std::optional<VideoBitRates> EstimateVideoBitrate(CodecId codec, LSize size, int quality, double frameRate);

struct VideoDeviceProfile {
    std::string_view id;
    std::string_view name;
    LSize maxSize;
    double maxFrameRate;
    int averageBitRate; // in kbit/s
    int maxBitRate;
    int bufferKilobits;
    int maxBFrames;
};

inline constexpr int kVideoDeviceProfileCount = 4;

// Null for an index that has no profile.
const VideoDeviceProfile* GetDivxProfile(int index);
const VideoDeviceProfile* GetXvidProfile(int index);

// Shrinks the size, in its proportions and with the computed side even, until it fits. True when it changed.
bool FitFrameSizeEven(LSize& size, LSize limit);

struct EncoderNeeds {
    bool audio = false;
    bool ffmpegVideo = false;
};

// Installs what is missing. Fails when that cannot be done, and for a type that is not known.
TaskResult EnsureEncoderComponents(LTaskContext& task, const LVideoOutputSettings& settings, EncoderNeeds needs);

} // namespace tolvane
