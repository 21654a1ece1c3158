/*
 * Brings decoded pictures into the one format that a PictureConverter holds, so that readers see
 * no change when the stream's format or size changes midway. Convert shares the decoder's memory
 * where a picture fits already, and otherwise has swscale convert it into a new image. The scaler
 * is kept between pictures and rebuilt when their properties change. Colour matrix and range are
 * taken from the picture, or guessed where it names no matrix.
 */
#include "video/input/decoders/picture_converter.h"

#include "image/buffer/ffmpeg_pixel_format.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace tolvane {
namespace {

bool IsFullRange(const AVFrame& picture)
{
    return picture.color_range == AVCOL_RANGE_JPEG;
}

ImagePixelFormat Yuv420Of(const AVFrame& picture)
{
    return IsFullRange(picture) ? ImagePixelFormat::Yuvj420p : ImagePixelFormat::Yuv420p;
}

// None when we have no name for it.
ImagePixelFormat PixelFormatOf(const AVFrame& picture)
{
    const auto format = AVPixelFormat(picture.format);
    // The range is part of the format here: a full-range picture does not match a Yuv420p target,
    // so Convert scales it instead of sharing samples that would be misread.
    return format == AV_PIX_FMT_YUV420P ? Yuv420Of(picture) : FFmpegPixelFormatToImageFormat(format);
}

bool IsOpaque420(const AVFrame& picture)
{
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(AVPixelFormat(picture.format));
    // Chroma halved both ways; 4:2:2 has log2_chroma_h 0. Alpha is ruled out because a 4:2:0
    // target would lose it.
    return format && format->log2_chroma_w == 1 && format->log2_chroma_h == 1 &&
           !(format->flags & AV_PIX_FMT_FLAG_ALPHA);
}

const int* GetColorCoefficients(const AVFrame& picture)
{
    if (picture.colorspace != AVCOL_SPC_UNSPECIFIED)
        return sws_getCoefficients(picture.colorspace);
    return sws_getCoefficients(GetColorMatrix(picture) == ColorMatrix::Bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
}

} // namespace

LImageFormat PictureConverter::ChooseFormat(const AVFrame& picture)
{
    ImagePixelFormat format = PixelFormatOf(picture);
    // Deep 4:2:0, as phones record it, would gain nothing from a detour through RGB.
    if (format == ImagePixelFormat::None)
        format = IsOpaque420(picture) ? Yuv420Of(picture) : ImagePixelFormat::Bgra;
    return {format, picture.width, picture.height};
}

bool PictureConverter::Convert(const std::shared_ptr<const AVFrame>& picture, LImageBuffer& image)
{
    // A negative stride means that the rows run upwards in memory. Such a picture is not shared;
    // swscale writes it out from the top down.
    const bool bottomUp = picture->linesize[0] < 0;
    if (PixelFormatOf(*picture) == m_format.pixelFormat && !bottomUp &&
        LSize{picture->width, picture->height} == m_format.GetSize()) {
        Wrap(picture, image);
        return image.IsValid();
    }

    constexpr size_t kRowAlignment = 64;
    if (!PrepareScaler(*picture) || !image.AllocateAligned(m_format, kRowAlignment))
        return false;
    // swscale takes arrays of four; planes that the format lacks stay null.
    uint8_t* planes[4] = {};
    int strides[4] = {};
    for (int i = 0; i < m_format.GetPlaneCount(); ++i) {
        const ImagePlane plane = image.GetWritablePlane(i);
        planes[i] = plane.data;
        strides[i] = int(plane.stride);
    }
    // The result is the number of rows written, so zero or less is a failure.
    return sws_scale(m_scaler.get(), picture->data, picture->linesize, 0, picture->height, planes, strides) > 0;
}

void PictureConverter::Wrap(const std::shared_ptr<const AVFrame>& picture, LImageBuffer& image) const
{
    LImageFormat format = m_format;
    // The decoder's strides, often wider than the picture, replace those of m_format in this copy
    // only.
    format.SetWithStrides(format.pixelFormat, format.width, format.height, picture->linesize[0], picture->linesize[1],
                          picture->linesize[2], ImagePlaneLayout::Separate);
    const ImagePlanePointers planes{picture->data[0], picture->data[1], picture->data[2]};
    // The store is given the shared picture along with the pointers, which are valid only while
    // the frame lives.
    image.AttachStore(format, std::make_unique<LImagePixelBufferStore>(planes, picture));
}

bool PictureConverter::PrepareScaler(const AVFrame& picture)
{
    // Matrix and range belong to the key, since they are set only when a scaler is built. After a
    // failed build m_scaler is null, so the next picture tries again.
    const std::tuple input{picture.format, picture.width, picture.height, picture.colorspace, picture.color_range};
    if (m_scaler && input == m_scalerInput)
        return true;
    m_scalerInput = input;
    m_scaler.reset(sws_getContext(picture.width, picture.height, AVPixelFormat(picture.format), m_format.width,
                                  m_format.height, ImageFormatToFFmpegPixelFormat(m_format.pixelFormat), SWS_BILINEAR,
                                  nullptr, nullptr, nullptr));
    if (!m_scaler)
        return false;

    // 1.0 in 16.16 fixed point.
    constexpr int kUnchanged = 1 << 16; // contrast and saturation
    const int* matrix = GetColorCoefficients(picture);
    // The same matrix on both sides keeps the colours; only the range may differ. From full to
    // limited range, white goes from 255 to 235.
    sws_setColorspaceDetails(m_scaler.get(), matrix, IsFullRange(picture), matrix,
                             m_format.pixelFormat == ImagePixelFormat::Yuvj420p, 0, kUnchanged, kUnchanged);
    return true;
}

ColorMatrix GetColorMatrix(const AVFrame& picture)
{
    switch (picture.colorspace) {
    case AVCOL_SPC_FCC:
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        return ColorMatrix::Bt601;
    case AVCOL_SPC_BT709:
    case AVCOL_SPC_SMPTE240M:
    // Of the two answers, BT.709 is the nearer: blue weighs 0.0593 in BT.2020, 0.0722 in BT.709
    // and 0.114 in BT.601.
    case AVCOL_SPC_BT2020_NCL:
        return ColorMatrix::Bt709;
    default:
        // Reached for unspecified matrices too, which is how GetColorCoefficients gets its guess
        // from the picture's size.
        return GetUsualColorMatrix({picture.width, picture.height});
    }
}

bool OpenVideoDecoder(CodecContext& decoder)
{
    constexpr int kMostUsefulThreads = 16;
    if (!decoder)
        return false;
    // HEVC, VP9 and the others gain as much from threads as H.264 does.
    decoder->thread_count = std::min(ChooseCodecThreadCount(CodecId::H264), kMostUsefulThreads);
    return decoder.Open();
}

} // namespace tolvane
