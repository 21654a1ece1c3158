// Decodes a video file and scales it, as a title on its way to an encoder: video_input FILE [WIDTH HEIGHT]
// Prints the number of frames, and how many of them left the reader as a copy and not as the decoder's own picture.
#include "base/text.h"
#include "video/input/filters/geometry_filters.h"
#include "video/input/filters/timing_filters.h"
#include "video/input/filters/video_filter.h"
#include "video/input/open_media.h"

#include <cstdio>

using namespace tolvane;

namespace {

class CopyCounter final : public LVideoFilter {
public:
    CopyCounter(const LVideoSource& inner, int& copies) : LVideoFilter(inner), m_copies(copies) {}

    bool GetFrame(LTaskContext& task, LVideoFrame& frame, int timeoutMs) override
    {
        if (!PullFrame(task, frame, timeoutMs))
            return false;
        m_copies += frame.GetImage().GetStore()->GetKind() == ImageStoreKind::Memory;
        return true;
    }

private:
    int& m_copies;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    LSilentTaskContext task;
    int copies = 0;
    LVideoSource video = OpenVideoSource(task, argv[1]);
    video = LVideoSource::Make<CopyCounter>(CreateFixedFrameRateSource(video, 0, video.GetFrameRate()), copies);
    if (argc == 4)
        video = AddScaleFilter(video, ParseInt(argv[2]), ParseInt(argv[3]));

    int frames = 0;
    for (LVideoFrame frame; video.GetFrame(task, frame);)
        ++frames;
    std::printf("%d %d\n", frames, copies);
    return video.IsFailed() ? 1 : 0;
}
