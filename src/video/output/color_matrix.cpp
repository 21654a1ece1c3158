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

// How far each sample of a chroma row moves, in whole steps, for the chroma at that place.
void FindShifts(int16_t* __restrict shifts, const uint8_t* __restrict cb, const uint8_t* __restrict cr, size_t pairs,
                Correction by)
{
    for (size_t x = 0; x < pairs; ++x) {
        const auto sum =
            int16_t(by.cb * (cb[x] - kNeutralChroma) + by.cr * (cr[x] - kNeutralChroma) + (1 << (kPrecision - 1)));
        shifts[x] = int16_t(sum >> kPrecision);
    }
}

uint8_t Shifted(uint8_t sample, int16_t shift)
{
    return uint8_t(std::clamp<int16_t>(int16_t(sample + shift), 0, 255));
}

void ShiftChromaRow(uint8_t* __restrict out, const uint8_t* __restrict in, const int16_t* __restrict shifts,
                    size_t pairs)
{
    for (size_t x = 0; x < pairs; ++x)
        out[x] = Shifted(in[x], shifts[x]);
}

// Two luma samples share each shift.
void ShiftLumaRow(uint8_t* __restrict out, const uint8_t* __restrict in, const int16_t* __restrict shifts, size_t pairs)
{
    for (size_t x = 0; x < pairs; ++x) {
        out[2 * x] = Shifted(in[2 * x], shifts[x]);
        out[2 * x + 1] = Shifted(in[2 * x + 1], shifts[x]);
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
        const size_t pairs = in[1].rowBytes;
        m_shifts.resize(3 * pairs);
        int16_t* const shifts[] = {m_shifts.data(), m_shifts.data() + pairs, m_shifts.data() + 2 * pairs};
        pixel::RunVectorized([&] {
            for (int row = 0; row < in[1].rows; ++row) {
                const uint8_t* cb = in[1].Row(row);
                const uint8_t* cr = in[2].Row(row);
                FindShifts(shifts[0], cb, cr, pairs, m_change.y);
                FindShifts(shifts[1], cb, cr, pairs, m_change.cb);
                FindShifts(shifts[2], cb, cr, pairs, m_change.cr);
                for (int y = 2 * row; y < 2 * row + 2; ++y)
                    ShiftLumaRow(out[0].Row(y), in[0].Row(y), shifts[0], pairs);
                ShiftChromaRow(out[1].Row(row), cb, shifts[1], pairs);
                ShiftChromaRow(out[2].Row(row), cr, shifts[2], pairs);
            }
        });
        return VideoError::None;
    }

    MatrixChange m_change;
    std::vector<int16_t> m_shifts; // for one chroma row: those of Y, Cb and Cr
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
