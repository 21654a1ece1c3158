#include "video/output/color_matrix.h"

#include "image/buffer/vectorized.h"
#include "video/input/filters/pixel_filters.h"
#include "video/input/filters/video_filter.h"

namespace tolvane {
namespace {

constexpr int kPrecision = 7; // keeps the sums within 16 bits
constexpr int kNeutralChroma = 128;

// What a sample gains for each step of Cb and of Cr, in units of 2^-kPrecision.
struct Correction {
    int cb;
    int cr;
};

struct MatrixChange {
    Correction y, cb, cr;
};

constexpr MatrixChange kTo709{{-15, -27}, {2, 15}, {10, 3}};
constexpr MatrixChange kTo601{{13, 25}, {-1, -14}, {-9, -2}};

// kSpan samples share one pair of chroma samples.
template <size_t kSpan>
void CorrectRow(uint8_t* __restrict out, const uint8_t* in, const uint8_t* cb, const uint8_t* cr, size_t pairs,
                Correction by)
{
    for (size_t x = 0; x < pairs; ++x) {
        const auto sum =
            int16_t(by.cb * (cb[x] - kNeutralChroma) + by.cr * (cr[x] - kNeutralChroma) + (1 << (kPrecision - 1)));
        for (size_t i = x * kSpan; i < (x + 1) * kSpan; ++i)
            out[i] = uint8_t(std::clamp<int16_t>(int16_t(in[i] + (sum >> kPrecision)), 0, 255));
    }
}

// For pictures with even sides.
class LColorMatrixFilter final : public LVideoPictureFilter {
public:
    LColorMatrixFilter(const LVideoSource& inner, ColorMatrix target)
        : LVideoPictureFilter(inner), m_change(target == ColorMatrix::Bt709 ? kTo709 : kTo601)
    {
        m_format.colorMatrix = target;
    }

private:
    bool IsAlreadyRight(const LImageBuffer&) const override { return false; }

    VideoError Process(LImageBuffer& input, LImageBuffer& output) override
    {
        if (!Prepare(output, input.GetPixelFormat(), input.GetSize()))
            return VideoError::OutOfMemory;
        const ConstImagePlane in[] = {input.GetPlane(0), input.GetPlane(1), input.GetPlane(2)};
        const ImagePlane out[] = {output.GetWritablePlane(0), output.GetWritablePlane(1), output.GetWritablePlane(2)};
        pixel::RunVectorized([&] {
            for (int row = 0; row < in[1].rows; ++row) {
                const uint8_t* cb = in[1].Row(row);
                const uint8_t* cr = in[2].Row(row);
                for (int y = 2 * row; y < 2 * row + 2; ++y)
                    CorrectRow<2>(out[0].Row(y), in[0].Row(y), cb, cr, in[1].rowBytes, m_change.y);
                CorrectRow<1>(out[1].Row(row), cb, cb, cr, in[1].rowBytes, m_change.cb);
                CorrectRow<1>(out[2].Row(row), cr, cb, cr, in[1].rowBytes, m_change.cr);
            }
        });
        return VideoError::None;
    }

    MatrixChange m_change;
};

} // namespace

LVideoSource CorrectColorMatrix(const LVideoSource& source, ColorMatrix codedBy)
{
    const LImageFormat& format = source.GetImageFormat();
    const ColorMatrix wanted = GetUsualColorMatrix(format.GetSize());

    // Of the RGB formats, only Bgra is converted by the matrix that suits its size.
    if (IsPackedRgbFormat(format.pixelFormat))
        return CreateFormatFilter(source, ImagePixelFormat::Bgra);
    if (source.IsFailed() || codedBy == wanted)
        return source;
    return LVideoSource::Make<LColorMatrixFilter>(CreateFormatFilter(source, ImagePixelFormat::Yuv420p), wanted);
}

} // namespace tolvane
