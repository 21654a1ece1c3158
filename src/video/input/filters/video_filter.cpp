/*
 * Carries out what sources built on another source have in common: handing calls on, making one
 * picture from one, and treating the two fields of a woven picture apart. GetFrame pulls into the
 * filter's own frame, then either swaps that out or has the derived class fill the caller's. For
 * fields, every other row is copied out, processed and copied back between the rows of the other
 * field.
 */
#include "video/input/filters/video_filter.h"

namespace tolvane {
namespace {

// Row y of the picture of one field is row 2y + field of the picture that holds both, in each plane.
void CopyFieldRows(ConstImagePlane from, ImagePlane to, int fromStep, int toStep, int field)
{
    // A step of 1 marks the plane that holds one field, a step of 2 the plane that holds both. For
    // field 1, y = 3 pairs row 3 with row 7. The smaller plane limits the rows, so neither is
    // overrun.
    const int rows = fromStep == 1 ? std::min(from.rows, to.rows / 2) : std::min(to.rows, from.rows / 2);
    for (int y = 0; y < rows; ++y) {
        std::copy_n(from.Row(fromStep * y + (fromStep - 1) * field), std::min(from.rowBytes, to.rowBytes),
                    to.Row(toStep * y + (toStep - 1) * field));
    }
}

void SplitField(const LImageBuffer& both, LImageBuffer& one, int field)
{
    for (int plane = 0; plane < one.GetFormat().GetPlaneCount(); ++plane)
        CopyFieldRows(both.GetPlane(plane), one.GetWritablePlane(plane), 2, 1, field);
}

void WeaveField(const LImageBuffer& one, LImageBuffer& both, int field)
{
    for (int plane = 0; plane < one.GetFormat().GetPlaneCount(); ++plane)
        CopyFieldRows(one.GetPlane(plane), both.GetWritablePlane(plane), 1, 2, field);
}

} // namespace

bool ProcessEachField(LImageBuffer& output, const LImageBuffer& input, const FieldProcess& process)
{
    constexpr int kFields = 2;
    const LImageFormat& in = input.GetFormat();
    const LImageFormat& out = output.GetFormat();
    LImageBuffer field(LImageFormat(in.pixelFormat, in.width, in.height / kFields));
    LImageBuffer processed(LImageFormat(out.pixelFormat, out.width, out.height / kFields));
    if (!field.IsValid() || !processed.IsValid())
        return false;
    for (int which = 0; which < kFields; ++which) {
        SplitField(input, field, which);
        if (!process(processed, field))
            return false;
        WeaveField(processed, output, which);
    }
    return true;
}

VideoError LVideoFilter::GetError() const
{
    // An error of the filter itself hides one of its source.
    const VideoError own = LVideoSourceBase::GetError();
    return own != VideoError::None ? own : m_inner.GetError();
}

bool LVideoFilter::GetFrame(LTaskContext& task, LVideoFrame& frame, int timeoutMs)
{
    return m_inner.GetFrame(task, frame, timeoutMs);
}

bool LVideoFilter::KeepFields()
{
    if (!m_inner->KeepFields())
        return false;
    // Set only once the source has agreed, since a picture without woven fields must not be
    // processed as two.
    m_format.wovenFields = true;
    return true;
}

std::optional<int64_t> LVideoFilter::PeekFrameTime(LTaskContext& task, int timeoutMs)
{
    return m_inner->PeekFrameTime(task, timeoutMs);
}

bool LVideoFilter::PullFrame(LTaskContext& task, LVideoFrame& frame, int timeoutMs)
{
    return m_inner.GetFrame(task, frame, timeoutMs) && frame.HasImage();
}

bool LVideoPictureFilter::GetFrame(LTaskContext& task, LVideoFrame& frame, int timeoutMs)
{
    if (IsFailed() || !PullFrame(task, m_input, timeoutMs))
        return false;
    if (IsAlreadyRight(m_input.GetImage())) {
        // The caller's old frame lands in `m_input`, where the next pull can overwrite it. The
        // picture passed on still carries the label of its source, so this filter's pixel aspect
        // is put on it.
        frame.Swap(m_input);
        frame.GetImage().SetPixelAspect(m_format.image.pixelAspect);
        return true;
    }
    if (const VideoError error = Process(m_input.GetImage(), frame.GetImage()); error != VideoError::None)
        return SetError(error);
    frame.SetTime(m_input.GetTime());
    frame.SetFlags(m_input.GetFlags());
    return true;
}

bool LVideoPictureFilter::Prepare(LImageBuffer& image, ImagePixelFormat pixelFormat, LSize size) const
{
    constexpr size_t kRowAlignment = 32;
    LImageFormat format(pixelFormat, size.width, size.height);
    format.CopyMetricsFrom(m_format.image);
    return image.AllocateAligned(format, kRowAlignment);
}

} // namespace tolvane
