/*
 * Delivers one picture again and again at a fixed rate until the length is reached. The
 * constructors prepare the format and the shared pixels; after that, only the number of the next
 * frame changes, and GetFrame derives the time from it.
 */
#include "video/input/still_image_source.h"

#include "image/codecs/image_file.h"

namespace tolvane {
namespace {

LImageBuffer LoadOrEmpty(const std::string& path)
{
    LImageBuffer image;
    // Whatever a failed load left behind is dropped, so that the other constructor sees an invalid
    // image and sets the error.
    if (LoadImageFile(image, path) == 0)
        image.Clear();
    return image;
}

} // namespace

LStillImageMovieSource::LStillImageMovieSource(const std::string& path, int64_t length, double rate)
    : LStillImageMovieSource(LoadOrEmpty(path), length, rate)
{}

LStillImageMovieSource::LStillImageMovieSource(LImageBuffer image, int64_t length, double rate) : m_length(length)
{
    if (!image.IsValid()) {
        SetError(VideoError::Unusable);
        return;
    }
    // Must come before the format is copied, or the source would announce the file's own pixel
    // aspect.
    image.SetPixelAspect({1, 1});
    m_format.image = image.GetFormat();
    m_format.frameRate = rate > 0 ? rate : kDefaultFrameRate;
    m_image = SharedImage(image);
}

bool LStillImageMovieSource::GetFrame(LTaskContext&, LVideoFrame& frame, int)
{
    const int64_t time = GetFrameTime(m_nextFrame, GetFrameRate());
    if (!m_image || time >= m_length)
        return false;
    frame.SetImage(m_image, time);
    ++m_nextFrame;
    return true;
}

bool LStillImageMovieSource::Seek(int64_t time)
{
    // Rounds down to the frame being shown: 1010 ms at 25 frames per second gives frame 25.
    // Seeking past the end succeeds, and the next GetFrame returns false.
    m_nextFrame = int64_t(double(std::max<int64_t>(time, 0)) * GetFrameRate() / 1000);
    return true;
}

} // namespace tolvane
