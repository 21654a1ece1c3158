// What video sources and video writers have in common: the description of the stream and an error code.
#pragma once

#include "image/buffer/image_format.h"
#include "image/buffer/yuv_color.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace tolvane {

inline constexpr double kDefaultFrameRate = 30.0;
inline constexpr int64_t kUnknownVideoLength = INT32_MAX;

// Whether a rate is taken as the reference rate: within 1 % of it, which rates stored as decimals keep to.
inline bool AreSameFrameRate(double rate, double reference)
{
    constexpr double kTolerance = 0.01;
    return std::abs(rate - reference) <= kTolerance * reference;
}

enum class VideoError : uint8_t {
    None = 0,
    NoSource = 1,
    Unusable = 2, // the source, the writer, its file or its compressor
    ZeroSize = 6,
    CannotDecode = 7, // or convert
    OutOfMemory = 8,
    ComponentMissing = 9,
    Protected = 10,
    CutShort = 11,          // the file ends before the video that it declares
    Damaged = 12,           // the file's index of its pictures or its sound cannot be read
    UnsupportedCodec = 104, // plus the Mp4VideoCodec of the track
};

// How YUV pictures code their colours.
enum class ColorMatrix : uint8_t { Bt601, Bt709 };

// What players assume of pictures that do not say.
inline ColorMatrix GetUsualColorMatrix(LSize size)
{
    return FollowsBt709(size) ? ColorMatrix::Bt709 : ColorMatrix::Bt601;
}

// Which field of an interlaced source is shown first. Its frames come deinterlaced, unless the source was asked to
// keep its fields.
enum class FieldOrder : uint8_t { Progressive, TopFirst, BottomFirst };

struct LVideoStreamFormat {
    LImageFormat image;
    double frameRate = kDefaultFrameRate;
    double realFrameRate = kDefaultFrameRate; // the lowest rate on whose ticks all frames lie
    std::optional<ColorMatrix> colorMatrix{}; // which scaling does not change; empty when it is not known
    FieldOrder fieldOrder = FieldOrder::Progressive;
    bool wovenFields = false; // each frame holds both of its fields as they were taken, not deinterlaced
};

class LVideoStreamBase {
public:
    LVideoStreamBase(const LVideoStreamBase&) = delete;
    LVideoStreamBase& operator=(const LVideoStreamBase&) = delete;
    virtual ~LVideoStreamBase() = default;

    // An error is never cleared.
    virtual VideoError GetError() const { return m_error; }
    bool IsFailed() const { return GetError() != VideoError::None; }

    const LVideoStreamFormat& GetFormat() const { return m_format; }
    const LImageFormat& GetImageFormat() const { return m_format.image; }
    double GetFrameRate() const { return m_format.frameRate; }
    void SetFormat(const LVideoStreamFormat& format) { m_format = format; }

protected:
    explicit LVideoStreamBase(const LVideoStreamFormat& format = {}) : m_format(format) {}

    // Also empties the format. Gives false, so that an operation can end with `return SetError(...)`.
    bool SetError(VideoError error)
    {
        m_error = error;
        m_format.image.Invalidate();
        m_format.frameRate = kDefaultFrameRate;
        return false;
    }

    LVideoStreamFormat m_format;

private:
    VideoError m_error = VideoError::None;
};

} // namespace tolvane
