/*
 * Lets images and frames hand pixels on without copying them. SharedImage keeps the pixels in a
 * reference-counted image and attaches them to others, and LVideoFrame pairs an image with its
 * time and flags.
 */
#include "video/input/video_frame.h"

namespace tolvane {

SharedImage::SharedImage(LImageBuffer& image)
{
    auto owner = std::make_shared<LImageBuffer>();
    owner->Swap(image);
    m_image = std::move(owner);
    ShowIn(image);
}

void SharedImage::ShowIn(LImageBuffer& image) const
{
    // The new store holds a reference to m_image, so the pixels live as long as any image shows
    // them. The SharedImage must not be empty here.
    image.AttachStore(m_image->GetFormat(),
                      std::make_unique<LImagePixelBufferStore>(m_image->GetStore()->GetPlanes(), m_image));
}

LVideoFrame& LVideoFrame::operator=(LVideoFrame&& other) noexcept
{
    MoveFrom(other);
    return *this;
}

bool LVideoFrame::Allocate(const LImageFormat& format, int64_t time)
{
    m_time = time;
    m_flags = 0;
    return m_image.Allocate(format);
}

void LVideoFrame::SetImage(const SharedImage& image, int64_t time)
{
    image.ShowIn(m_image);
    m_time = time;
    m_flags = 0;
}

void LVideoFrame::MoveFrom(LVideoFrame& other)
{
    // Without this test, a frame moved onto itself would be emptied by the Reset below.
    if (this == &other)
        return;
    Swap(other);
    // Releases what this frame held before, which the swap has put into the other one.
    other.Reset();
}

void LVideoFrame::CopyFrom(const LVideoFrame& other)
{
    m_image = other.m_image;
    m_time = other.m_time;
    m_flags = other.m_flags;
}

void LVideoFrame::Swap(LVideoFrame& other)
{
    m_image.Swap(other.m_image);
    std::swap(m_time, other.m_time);
    std::swap(m_flags, other.m_flags);
}

void LVideoFrame::Reset()
{
    m_image.Clear();
    m_time = 0;
    m_flags = 0;
}

} // namespace tolvane
