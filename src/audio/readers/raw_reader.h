// Files of samples without a header, whose format the user states.
#pragma once

#include "audio/sources/sound_source.h"

#include <string>
#include <string_view>

namespace tolvane {

enum class RawCodec {
    DialogicAdpcm = 0,
    ULaw = 1,
    ALaw = 2,
    S16Le = 3,
    U8 = 4,
    S8 = 5,
    S16Be = 6,
    Float32Le = 7,
    Float32Be = 8,
};

struct RawAudioOptions {
    int sampleRate = kCdSampleRate;
    int channels = 1;
    RawCodec codec = RawCodec::S16Le;
    bool matchSourceChannels = false;
    bool matchSourceSampleRate = false;
};

// The two sections of the settings, each with defaults of its own.
inline constexpr std::string_view kVoxAudioSection = "VoxAudio"; // .vox
inline constexpr std::string_view kRawAudioSection = "RawAudio"; // .raw and .snd

RawAudioOptions ReadRawAudioOptions(std::string_view section);
void SaveRawAudioOptions(const RawAudioOptions& options, std::string_view section);

LSoundSource OpenRawSoundFile(const std::string& path, const RawAudioOptions& options);

} // namespace tolvane
