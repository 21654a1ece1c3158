// A video whose colour tells the time, and a look at the colour that a view shows.
#pragma once

#include "tests/gui/support/pixels.h"
#include "tests/support/files.h"
#include "tests/support/video_clips.h"

namespace tolvane::test {

// Red, green and blue for equal times, with a tone for `soundSeconds`. Only its first frame is a key frame.
inline std::string MakeColorClip(int secondsEach = 1, double soundSeconds = 3)
{
    std::string inputs;
    for (const char* color : {"red", "lime", "blue"})
        inputs += FormatString("-f lavfi -i color=%s:s=160x120:r=25:d=%d ", color, secondsEach);
    RunFFmpeg(inputs + FormatString("-f lavfi -i sine=r=48000:d=%f ", soundSeconds) +
              "-filter_complex concat=n=3 -c:v libx264 -preset veryfast -sc_threshold 0 -g 1000 colors.mp4");
    return TestPath("colors.mp4");
}

inline std::string NameOf(LGuiColor color)
{
    constexpr const char* kNames[] = {"black", "blue", "green", "cyan", "red", "magenta", "yellow", "white"};
    return kNames[(color.red > 127) * 4 + (color.green > 127) * 2 + (color.blue > 127)];
}

inline std::string ColorInTheMiddle(ViewHandle view)
{
    return NameOf(PixelOf(view, view->width() / 2, view->height() / 2));
}

} // namespace tolvane::test
