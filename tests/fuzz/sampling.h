// A damaged header may promise days of sound or video, so targets read a little at the start, the middle and the end.
#pragma once

#include "audio/sources/sound_source.h"
#include "video/input/video_source.h"

namespace tolvane::fuzz {

inline void Sample(const LSoundSource& source)
{
    constexpr int64_t kFrames = 1500;
    if (!source.IsUsable())
        return;
    std::vector<float> samples(size_t(kFrames * source->GetChannels()));
    for (const int64_t position : {int64_t{0}, source->GetLength() / 2, source->GetLength() - 1}) {
        source->Seek(std::max<int64_t>(position, 0));
        source->Read(samples.data(), kFrames);
    }
    source->GetLengthMs();
}

inline void Sample(const LVideoSource& source)
{
    // Larger pictures take the sanitizers too long.
    constexpr int64_t kMostPixels = 1 << 20;
    if (int64_t{source.GetImageFormat().width} * source.GetImageFormat().height > kMostPixels)
        return;
    LSilentTaskContext task;
    LVideoFrame frame;
    if (source.GetFrame(task, frame) && source.Seek(source.GetLength() / 2))
        source.GetFrame(task, frame);
}

} // namespace tolvane::fuzz
