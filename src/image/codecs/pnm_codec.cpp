// The portable bitmap, greymap and pixmap, as text (P1 to P3) and binary (P4 to P6).
#include "image/buffer/greyscale.h"
#include "image/codecs/image_codec.h"

#include <climits>

namespace tolvane {
namespace {

// The largest value that two bytes hold, which is the widest sample SampleBytes() allows for.
constexpr uint32_t kLargestMaxValue = 65535;

// Relies on the text forms coming first in the enum. ReadHeader turns the magic's digit into a
// form by subtracting '1', so P1 to P3 are 0 to 2 and P4 to P6 are 3 to 5.
bool IsText(PnmForm form)
{
    return form <= PnmForm::TextColor;
}

bool IsBitmap(PnmForm form)
{
    return form == PnmForm::TextBitmap || form == PnmForm::Bitmap;
}

bool IsColor(PnmForm form)
{
    return form == PnmForm::TextColor || form == PnmForm::Color;
}

struct PnmHeader {
    PnmForm form = PnmForm::Color;
    uint32_t width = 0;
    uint32_t height = 0;
    // A bitmap's header has no such number, so this stays 1 there and passes the check for zero in
    // ReadHeader.
    uint32_t maxValue = 1;

    int SampleBytes() const { return maxValue < 256 ? 1 : 2; }
    // The size in the binary forms: a colour file with a maximum of 65535 has 8 * 2 * 3 = 48 bits
    // a pixel.
    int BitsPerPixel() const { return IsBitmap(form) ? 1 : 8 * SampleBytes() * (IsColor(form) ? 3 : 1); }
};

// Stops at the first byte above ' ' that is outside a comment and leaves it unread. A '#' starts a
// comment and a line feed ends it; the end of the input ends the loop too.
void SkipPnmSpace(ByteReader& in)
{
    for (bool inComment = false; !in.AtEnd(); in.Skip(1)) {
        const uint8_t next = in.Rest().front();
        if (next == '#' || next == '\n')
            inComment = next == '#';
        else if (!inComment && next > ' ')
            return;
    }
}

// Fails where no digit follows the blanks. The byte after the last digit stays unread, which
// ReadHeader depends on.
uint32_t ReadPnmNumber(ByteReader& in)
{
    const auto atDigit = [&] { return !in.AtEnd() && in.Rest().front() >= '0' && in.Rest().front() <= '9'; };
    SkipPnmSpace(in);
    if (!atDigit())
        in.Fail();
    uint64_t value = 0;
    while (atDigit()) {
        // In 64 bits one more digit cannot wrap a value that passed the test, so a number above
        // INT_MAX is caught before it is narrowed.
        value = value * 10 + (in.U8() - '0');
        if (value > INT_MAX)
            in.Fail();
    }
    return static_cast<uint32_t>(value);
}

PnmHeader ReadHeader(ByteReader& in)
{
    const std::string_view magic = in.Text(2);
    // Compared as strings, so a magic cut short fails as well: "P" sorts before "P1".
    if (magic < "P1" || magic > "P6") {
        in.Fail();
        return {};
    }
    PnmHeader header{static_cast<PnmForm>(magic[1] - '1')};
    header.width = ReadPnmNumber(in);
    header.height = ReadPnmNumber(in);
    if (!IsBitmap(header.form))
        header.maxValue = ReadPnmNumber(in);
    // Exactly one blank parts the header from binary samples. Skipping more would swallow first
    // samples that happen to look like blanks.
    if (header.maxValue == 0 || header.maxValue > kLargestMaxValue || (!IsText(header.form) && in.U8() > ' '))
        in.Fail();
    return header;
}

uint8_t ReadSample(ByteReader& in, const PnmHeader& header)
{
    const uint64_t sample = IsText(header.form) ? ReadPnmNumber(in) : in.BigEndian(header.SampleBytes());
    // Scales to 0 to 255, rounding down: 7 of at most 15 gives 7 * 255 / 15 = 119.
    return static_cast<uint8_t>(header.maxValue == 255 ? sample : sample * 255 / header.maxValue);
}

Argb ReadPixel(ByteReader& in, const PnmHeader& header)
{
    // Takes one digit a pixel, since "0110" may be four pixels and ReadPnmNumber would read it as
    // one number.
    if (header.form == PnmForm::TextBitmap) {
        SkipPnmSpace(in);
        const uint8_t digit = in.U8();
        if (digit != '0' && digit != '1')
            in.Fail();
        return digit == '0' ? kOpaqueWhite : kOpaqueBlack;
    }
    const uint8_t first = ReadSample(in, header);
    if (!IsColor(header.form))
        return Grey(first);
    // Read in a statement of its own, because C++ leaves the order of evaluating arguments open
    // and two reads in one call could swap green and blue.
    const uint8_t green = ReadSample(in, header);
    return MakeRgb(first, green, ReadSample(in, header));
}

bool ReadRow(ByteReader& in, const PnmHeader& header, std::span<Argb> colors)
{
    constexpr Argb kInk[] = {kOpaqueWhite, kOpaqueBlack};
    if (header.form == PnmForm::Bitmap) {
        // Packed rows start on a whole byte, so 10 pixels take 2 bytes.
        const ByteSpan row = in.Bytes(DivideRoundingUp(colors.size(), 8));
        return in.Ok() && ExpandIndices(colors, row, 1, kInk);
    }
    for (Argb& color : colors)
        color = ReadPixel(in, header);
    return in.Ok();
}

void CollectSamples(LByteBuffer& samples, std::span<const Argb> row, const ImageEncodeOptions& options)
{
    samples.clear();
    for (const Argb color : row) {
        if (IsColor(options.pnmForm)) {
            samples.insert(samples.end(), {uint8_t(RedOf(color)), uint8_t(GreenOf(color)), uint8_t(BlueOf(color))});
            continue;
        }
        const int grey = GreyLevelOf(color);
        // In a bitmap 1 is black: with a threshold of 128, grey 100 gives 1 and grey 128 gives 0.
        samples.push_back(IsBitmap(options.pnmForm) ? grey < options.pnmThreshold : grey);
    }
}

void WriteSamples(ByteWriter& out, ByteSpan samples, PnmForm form)
{
    if (IsText(form)) {
        for (size_t i = 0; i < samples.size(); ++i) {
            out.Text(std::to_string(samples[i]));
            out.U8(i + 1 < samples.size() ? ' ' : '\n');
        }
    } else if (form == PnmForm::Bitmap) {
        // Just the ones are set below, so this counts on the claimed bytes being zero.
        const MutableByteSpan packed = out.Claim(DivideRoundingUp(samples.size(), 8));
        for (size_t x = 0; x < samples.size(); ++x) {
            if (samples[x])
                SetPackedBit(packed, x);
        }
    } else {
        out.Bytes(samples);
    }
}

} // namespace

TaskResult DecodePnm(LTaskContext& task, ImageDecodeRecord& record)
{
    ShowDecoding(task, "PNM");
    const PnmHeader header = ReadHeader(record.input);
    // In text, the digits of a bitmap may touch; other samples are numbers with a blank between them.
    const double samples = double(header.width) * (IsColor(header.form) ? 3 : 1);
    // A lower bound. Ten text colour pixels need at least 30 digits and 29 blanks, so 59 bytes;
    // ten packed bitmap pixels count as 1.25.
    const double leastRowBytes = !IsText(header.form)    ? header.width * (header.BitsPerPixel() / 8.0)
                                 : IsBitmap(header.form) ? samples
                                                         : 2 * samples - 1;
    if (!AllocateOutput(record, ImagePixelFormat::Bgr24, header.width, header.height, leastRowBytes))
        return TaskResult::Failed;
    record.sourceBitDepth = header.BitsPerPixel();
    return DecodeRows(task, record.output, RowOrder::TopDown,
                      [&](std::span<Argb> colors) { return ReadRow(record.input, header, colors); });
}

TaskResult EncodePnm(LTaskContext& task, const ImageEncodeRecord& record)
{
    ShowEncoding(task, "PNM");
    const PnmForm form = record.options.pnmForm;
    // The last line feed is the single blank that ReadHeader expects before binary samples.
    // Bitmaps go without the maximum.
    record.output.Text(FormatString(IsBitmap(form) ? "P%d\n%d %d\n" : "P%d\n%d %d\n255\n", static_cast<int>(form) + 1,
                                    record.source.GetWidth(), record.source.GetHeight()));
    LByteBuffer samples;
    return VisitRows(task, record.source, RowOrder::TopDown, [&](std::span<const Argb> row) {
        CollectSamples(samples, row, record.options);
        WriteSamples(record.output, samples, form);
    });
}

} // namespace tolvane
