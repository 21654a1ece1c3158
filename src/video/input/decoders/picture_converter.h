// Turns the pictures of an FFmpeg decoder into images that all have the format of the first.
#pragma once

#include "codec/ffmpeg.h"
#include "image/buffer/image_buffer.h"
#include "video/input/video_stream.h"

#include <tuple>

namespace tolvane {

class PictureConverter {
public:
    explicit PictureConverter(const LImageFormat& format) : m_format(format) {}

    // The format that such pictures are best delivered in: their own if we have it.
    static LImageFormat ChooseFormat(const AVFrame& picture);

    // A picture that has the format already is not copied: the image keeps a reference on it.
    bool Convert(const std::shared_ptr<const AVFrame>& picture, LImageBuffer& image);

private:
    void Wrap(const std::shared_ptr<const AVFrame>& picture, LImageBuffer& image) const;
    bool PrepareScaler(const AVFrame& picture);

    LImageFormat m_format;
    SwsContextPtr m_scaler;
    std::tuple<int, int, int, AVColorSpace, AVColorRange> m_scalerInput;
};

// The one that the picture names or that is nearest to it, else the usual one for its size.
ColorMatrix GetColorMatrix(const AVFrame& picture);

// Opens a video decoder with its share of the processors.
bool OpenVideoDecoder(CodecContext& decoder);

} // namespace tolvane
