// What the output settings mean for a movie that FFmpeg both encodes and writes. Bit rates are in kbit/s unless noted.
#pragma once

#include "video/output/codec_params.h"
#include "video/output/stages.h"

namespace tolvane {

inline constexpr int kAmvSampleRate = 22050;

struct VideoEncodePlan {
    ContainerType container = ContainerType::None;
    CodecId codec = CodecId::None;

    std::optional<int> codecQuality; // the codec's own quantiser or level, which then rules in place of a bit rate
    std::optional<int> estimateFor;  // a quality of 0 to 4, from which the bit rates follow once the size is known
    VideoBitRates bitRates;
    bool fast = false;
    bool interlaced = false;

    LSize size;                                  // empty: that of the source
    double frameRate = 0;                        // 0: that of the source
    std::optional<LRational> displayAspect;      // with a size; without it the pixels are square
    const VideoDeviceProfile* profile = nullptr; // of DivX or Xvid
};

struct AudioEncodePlan {
    ContainerType container = ContainerType::None;
    CodecId codec = CodecId::None;

    std::optional<int> codecQuality;
    int bitRate = 0;     // of two channels; for AMR, of its one channel and in bit/s
    int sampleRate = 0;  // 0: that of the source
    int channels = 0;    // 0: those of the source, but no more than maxChannels
    int maxChannels = 0; // 0: no limit
};

struct EncodePlan {
    VideoEncodePlan video;
    AudioEncodePlan audio;
};

// Empty for settings that name no codec of FFmpeg's.
std::optional<EncodePlan> MakeEncodePlan(const LVideoOutputSettings& settings);

// The pictures that the plan's codec and container take in place of the source's, in planar YUV 4:2:0.
LVideoStreamFormat ChoosePictureFormat(const VideoEncodePlan& plan, LVideoStreamFormat source);

// The same for the sound.
AudioStreamParams ChooseSoundFormat(const AudioEncodePlan& plan, int sampleRate, int channels);

} // namespace tolvane
