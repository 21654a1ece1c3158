/*
 * Builds the filters that resize, pad, crop and turn pictures, with sizes worked out before a
 * frame arrives. The public functions first bring the source into a pixel format that can be
 * drawn, then wrap it in a filter whose advertised size is the canvas. Frames are drawn through a
 * window in the picture's own coordinates, so one path serves bars, crops and turns. A scale put
 * directly on another replaces it and reads from that one's source.
 */
#include "video/input/filters/geometry_filters.h"

#include "image/buffer/scale.h"
#include "image/buffer/transform.h"
#include "video/input/filters/pixel_filters.h"
#include "video/input/filters/video_filter.h"

namespace tolvane {
namespace {

bool IsYuv(ImagePixelFormat format)
{
    return IsPlanarYuvFormat(format) || format == ImagePixelFormat::Yuyv422;
}

LSize RoundedUpToEven(LSize size)
{
    return {RoundUp(size.width, 2), RoundUp(size.height, 2)};
}

// The source in a pixel format that can be scaled, turned and padded.
LVideoSource InWorkableFormat(const LVideoSource& source)
{
    const ImagePixelFormat format = source.GetImageFormat().pixelFormat;
    // 4:2:0 passes as it is; other YUV layouts, such as Yuyv422, go to Yuv420p and so stay YUV,
    // and whatever is left goes to Bgra, which has room for alpha.
    if (IsPackedRgbFormat(format) || IsYuv420Format(format))
        return source;
    return CreateFormatFilter(source, IsYuv(format) ? ImagePixelFormat::Yuv420p : ImagePixelFormat::Bgra);
}

// The canvas in the coordinates of a picture that is centred on it. The bars above the picture have a multiple of
// `rowStep` rows.
LRectangle CentredWindow(LSize picture, LSize canvas, int rowStep)
{
    // Integer division leaves the surplus below: 1050 rows in a canvas of 1080 with a step of 4
    // get 15 / 4 * 4 = 12 rows above and 18 below. A canvas smaller than the picture makes `bars`
    // negative, so the window starts inside the picture and crops it.
    const int bars = (canvas.height - picture.height) / 2 / rowStep * rowStep;
    return LRectangle::FromSize((picture.width - canvas.width) / 2, -bars, canvas.width, canvas.height);
}

// The base of the filters here: their pictures have a size of their own.
class LVideoCanvasFilter : public LVideoPictureFilter {
public:
    LVideoCanvasFilter(const LVideoSource& inner, LSize canvas) : LVideoPictureFilter(inner)
    {
        m_format.image.Resize(m_format.image.pixelFormat, canvas.width, canvas.height);
    }

protected:
    LSize GetCanvas() const { return m_format.image.GetSize(); }

    VideoError Draw(const ImageTransformParams& params, const LImageBuffer& input, LImageBuffer& output) const
    {
        if (!Prepare(output, input.GetPixelFormat(), GetCanvas()))
            return VideoError::Unusable;
        const TaskResult result = IsYuv420Format(input.GetPixelFormat())
                                      ? TransformImageYuv420Silent(params, output, input)
                                      : BlitImageRect(params, output, input);
        return result == TaskResult::Done ? VideoError::None : VideoError::Unusable;
    }

    VideoError DrawCentred(const LImageBuffer& input, LImageBuffer& output) const
    {
        // Rows of one field stay in it, and so do the colours that two rows of a field share in 4:2:0.
        const int rowStep = !m_format.wovenFields ? 1 : IsYuv420Format(input.GetPixelFormat()) ? 4 : 2;
        return Draw({0, CentredWindow(input.GetSize(), GetCanvas(), rowStep)}, input, output);
    }
};

// Scales to the picture size, and centres the result where the canvas is larger.
class LVideoScaleFilter final : public LVideoCanvasFilter {
public:
    LVideoScaleFilter(const LVideoSource& inner, LSize picture, LSize canvas, ScaleQuality quality)
        : LVideoCanvasFilter(inner, canvas), m_picture(picture), m_quality(quality)
    {}

    // The size that the picture between the bars has when the whole canvas is stretched to `size`.
    LSize GetPictureSizeWithin(LSize size) const
    {
        // A picture of 1440x1080 in a 1920x1080 canvas that is then stretched to 1280x720 becomes
        // 1440 * 1280 / 1920 = 960 by 720. The minimum of 1 keeps a thin picture from vanishing.
        return {std::max(int(Rescale(m_picture.width, size.width, GetCanvas().width)), 1),
                std::max(int(Rescale(m_picture.height, size.height, GetCanvas().height)), 1)};
    }

private:
    bool IsAlreadyRight(const LImageBuffer& picture) const override
    {
        return picture.GetSize() == m_picture && m_picture == GetCanvas();
    }

    VideoError Process(LImageBuffer& input, LImageBuffer& output) override
    {
        // IsAlreadyRight has taken the frames that need nothing, so a frame of the picture size
        // lacks only its bars. Without bars, scaling goes straight into the output; the extra
        // buffer serves only when both steps are due.
        if (input.GetSize() == m_picture)
            return DrawCentred(input, output);
        if (m_picture == GetCanvas())
            return Scale(input, output) ? VideoError::None : VideoError::Unusable;
        return Scale(input, m_scaled) ? DrawCentred(m_scaled, output) : VideoError::Unusable;
    }

    bool Scale(const LImageBuffer& input, LImageBuffer& output) const
    {
        if (!Prepare(output, input.GetPixelFormat(), m_picture))
            return false;
        const auto scale = [this](LImageBuffer& to, const LImageBuffer& from) {
            return m_quality == ScaleQuality::Fast ? ScaleImageFast(to, from) : ScaleImageSmooth(to, from);
        };
        // Each field keeps its own rows, and its place in time.
        if (m_format.wovenFields && input.GetHeight() != m_picture.height)
            return ProcessEachField(output, input, scale);
        return scale(output, input);
    }

    LSize m_picture;
    ScaleQuality m_quality;
    LImageBuffer m_scaled;
};

class LVideoCenterPadFilter final : public LVideoCanvasFilter {
public:
    using LVideoCanvasFilter::LVideoCanvasFilter;

private:
    bool IsAlreadyRight(const LImageBuffer& picture) const override { return picture.GetSize() == GetCanvas(); }
    VideoError Process(LImageBuffer& input, LImageBuffer& output) override { return DrawCentred(input, output); }
};

class LVideoRotateFilter final : public LVideoCanvasFilter {
public:
    LVideoRotateFilter(const LVideoSource& inner, const ImageTransformParams& params)
        : LVideoCanvasFilter(inner, params.window.Size()), m_params(params)
    {
        // A quarter turn would swap the two sides of a pixel's aspect, so the label is set to
        // square and not taken from the source.
        m_format.image.SetPixelAspect({1, 1});
    }

private:
    bool IsAlreadyRight(const LImageBuffer& picture) const override
    {
        return m_params.rotation == 0 && m_params.window == picture.GetBounds();
    }

    VideoError Process(LImageBuffer& input, LImageBuffer& output) override { return Draw(m_params, input, output); }

    ImageTransformParams m_params;
};

LVideoSource AddScaling(const LVideoSource& source, LSize picture, LSize canvas, ScaleQuality quality)
{
    if (source.IsFailed())
        return source;
    if (canvas.IsEmpty() || picture.IsEmpty())
        return LVideoSource(VideoError::ZeroSize);

    LVideoSource input = InWorkableFormat(source);
    // Only a scale that is the direct source is merged; another filter in between keeps both
    // steps. The picture shrinks by the share that bars took in the earlier canvas, while the new
    // canvas and quality apply. The earlier filter's source needs no conversion, as this function
    // made it workable then.
    if (const auto* earlier = dynamic_cast<const LVideoScaleFilter*>(&*source)) {
        picture = earlier->GetPictureSizeWithin(picture);
        input = earlier->GetInner();
    }
    // An odd side can come from fitting or merging. It is rounded up, but not past the canvas: 853
    // becomes 854, while 1279 in a canvas 1279 wide stays.
    if (IsYuv(input.GetImageFormat().pixelFormat)) {
        const LSize even = RoundedUpToEven(picture);
        picture = {std::min(even.width, canvas.width), std::min(even.height, canvas.height)};
    }
    const LVideoSource scaled = LVideoSource::Make<LVideoScaleFilter>(input, picture, canvas, quality);
    // After a merge the new filter starts with the label of the earlier filter's source, which
    // AddSquarePixelScaling may have replaced since, so the label comes from the direct source.
    scaled.SetPixelAspect(source.GetImageFormat().pixelAspect);
    return scaled;
}

LRectangle NormalizeRect(const LRectangle& rect)
{
    return {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
            std::max(rect.top, rect.bottom)};
}

} // namespace

LVideoSource AddScaleFilter(const LVideoSource& source, int width, int height)
{
    LSize size{width, height};
    // The canvas is rounded together with the picture, because the rounding in AddScaling alone
    // would be capped at an odd canvas.
    if (IsYuv(source.GetImageFormat().pixelFormat))
        size = RoundedUpToEven(size);
    return AddScaling(source, size, size, ScaleQuality::Smooth);
}

LVideoSource AddSquarePixelScaling(const LVideoSource& source, std::optional<LRational> displayAspect)
{
    constexpr int64_t kLargestSide = 1 << 14;
    if (source.IsFailed())
        return source;
    const LRational aspect = displayAspect.value_or(GetDisplayAspectRatio(source.GetImageFormat()));
    if (aspect.num <= 0 || aspect.den <= 0)
        return {};

    const LSize size = source.GetImageFormat().GetSize();
    const int64_t wide = ScaleByRational(size.width, size.height, aspect);
    // The height that goes with the present width: 720 columns at 4:3 need 720 * 3 / 4 = 540 rows.
    // The cast makes the product 64 bits wide, and the test above rules out a division by zero.
    const int64_t high = int64_t(size.width) * aspect.den / aspect.num;
    if (std::max(wide, high) > kLargestSide)
        return LVideoSource(VideoError::Unusable);
    const LSize square =
        RoundedUpToEven(wide > size.width ? LSize{int(wide), size.height} : LSize{size.width, int(high)});

    const LVideoSource result = square == size ? source : AddScaleFilter(source, square.width, square.height);
    // AddScaleFilter keeps the old label, so the pixels are declared square only here.
    result.SetPixelAspect({1, 1});
    return result;
}

LVideoSource CreateFitFilter(const LVideoSource& source, int width, int height, ScaleQuality quality)
{
    const LSize canvas{width, height};
    // The proportions are those of the pixel counts, without the pixel aspect, so a source whose
    // pixels are not square needs AddSquarePixelScaling first to keep its shape.
    return AddScaling(source, FitPictureSize(source.GetImageFormat().GetSize(), canvas), canvas, quality);
}

LVideoSource AddCenterPadFilter(const LVideoSource& source, int width, int height)
{
    const LSize canvas{width, height};
    if (source.IsFailed() || source.GetImageFormat().GetSize() == canvas)
        return source;
    if (canvas.IsEmpty())
        return LVideoSource(VideoError::ZeroSize);
    return LVideoSource::Make<LVideoCenterPadFilter>(InWorkableFormat(source), canvas);
}

LVideoSource AddRotateFilter(const LVideoSource& source, int degrees, const LRectangle& crop)
{
    if (source.IsFailed())
        return source;
    ImageTransformParams params{NormalizeAngle(degrees), NormalizeRect(crop)};
    // The crop is measured on the turned picture: for 1920x1080 turned by 90 or 270 degrees, the
    // whole window is 1080x1920.
    if (params.window.IsEmpty()) {
        const LSize size = source.GetImageFormat().GetSize();
        params.window = LRectangle::FromSize(params.rotation % 180 == 0 ? size : LSize{size.height, size.width});
    }
    return LVideoSource::Make<LVideoRotateFilter>(InWorkableFormat(source), params);
}

LVideoSource MakeUpright(const LVideoSource& source, int degrees)
{
    // Pixels are made square first, because the turn declares them square without scaling. An
    // angle such as 45 is ignored, and -90 counts as 270.
    const LVideoSource square = AddSquarePixelScaling(source);
    return NormalizeAngle(degrees) != 0 && degrees % 90 == 0 ? AddRotateFilter(square, degrees) : square;
}

LSize FitPictureSize(LSize picture, LSize canvas)
{
    // One missing pixel cannot be split into two bars, so the picture is stretched over it: 1279
    // becomes 1280, but 1278 stays and gets a bar on each side.
    const auto snapped = [](int side, int full) { return side + 1 == full ? full : side; };
    const LSize fitted = FitSizeKeepAspect(picture, canvas);
    return {snapped(fitted.width, canvas.width), snapped(fitted.height, canvas.height)};
}

bool IsSameDisplayAspect(const LImageFormat& a, const LImageFormat& b)
{
    return GetDisplayAspectRatio(a) == GetDisplayAspectRatio(b);
}

int NormalizeAngle(int degrees)
{
    // The % operator keeps the sign of its left side, so 360 is added before the second one: -90
    // gives 270, and 360 gives 0.
    return (degrees % 360 + 360) % 360;
}

} // namespace tolvane
