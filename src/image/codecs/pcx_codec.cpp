// PCX: black and white, 256 colours or three planes in; three planes out.
#include "image/buffer/pixel_access.h"
#include "image/codecs/image_codec.h"

namespace tolvane {
namespace {

constexpr size_t kHeaderSize = 128;
// Where the header holds the number of planes, followed by the bytes in a line.
constexpr size_t kPlanesAt = 65;
// A byte with both top bits set is a count, held in its low six bits, and the next byte is the
// value to repeat. This is why a run ends at 63.
constexpr uint8_t kRunFlag = 0xC0;
constexpr size_t kLongestRun = 63;
constexpr uint8_t kPaletteMarker = 12;
constexpr int kLongestSide = 0xFFFE; // its line, padded to even, is the longest that the header can name

struct PcxHeader {
    int version = 0;
    bool isRunLength = false;
    int bits = 0;
    int width = 0;
    int height = 0;
    int dpiX = 0;
    int dpiY = 0;
    int planes = 0;
    int lineBytes = 0; // of one plane

    // The last condition makes sure that a line holds the whole width, which ExpandLines relies on
    // when it indexes by x: 10 pixels of 1 bit need 2 bytes, as 16 >= 10.
    bool IsSupported() const
    {
        const bool isKnownDepth = (bits == 1 && planes == 1) || (bits == 8 && (planes == 1 || planes == 3));
        return version != 1 && version <= 5 && isKnownDepth && lineBytes * 8 >= width * bits;
    }
};

PcxHeader ReadHeader(ByteReader& in)
{
    PcxHeader header;
    in.Skip(1); // manufacturer
    header.version = in.U8();
    header.isRunLength = in.U8() != 0;
    header.bits = in.U8();
    const int left = in.U16Le();
    const int top = in.U16Le();
    // The corners are inclusive: left 0 and right 319 make 320 pixels.
    header.width = in.U16Le() - left + 1;
    header.height = in.U16Le() - top + 1;
    header.dpiX = in.U16Le();
    header.dpiY = in.U16Le();
    in.Seek(kPlanesAt);
    header.planes = in.U8();
    header.lineBytes = in.U16Le();
    // Leaves the reader at the first byte of picture data, where RunReader goes on.
    in.Seek(kHeaderSize);
    return header;
}

// Runs may cross the ends of lines.
class RunReader {
public:
    RunReader(ByteReader& in, bool isRunLength) : m_in(in), m_isRunLength(isRunLength) {}

    bool Read(MutableByteSpan bytes)
    {
        for (uint8_t& byte : bytes) {
            // A loop, because the byte 0xC0 announces a run of no length and the next code must
            // then be read. Past the end of the input U8 gives 0, a plain value, so the loop still
            // ends.
            while (m_left == 0) {
                m_value = m_in.U8();
                m_left = 1;
                // 0xC5 followed by 0x20 stands for five bytes of 0x20. Without run-length coding,
                // every byte is taken as it is.
                if (m_isRunLength && m_value >= kRunFlag) {
                    m_left = m_value - kRunFlag;
                    m_value = m_in.U8();
                }
            }
            --m_left;
            byte = m_value;
        }
        return m_in.Ok();
    }

    // True after the last line when a run goes on past the picture, which DecodePcx treats as a
    // damaged file.
    bool IsInsideRun() const { return m_left > 0; }

private:
    ByteReader& m_in;
    bool m_isRunLength;
    // The value and the count outlast a call to Read, so that a run can go on in the next line.
    uint8_t m_value = 0;
    int m_left = 0;
};

// With 256 colours the result is the index as a grey, until the palette at the end of the file is known.
void ExpandLines(std::span<Argb> colors, ByteSpan lines, const PcxHeader& header)
{
    // With three planes, a line holds all the reds, then the greens, then the blues, each
    // lineBytes long. With one plane the step is 0, so all three channels read the same byte and
    // give a grey.
    const size_t planeStep = header.planes == 3 ? header.lineBytes : 0;
    for (size_t x = 0; x < colors.size(); ++x) {
        colors[x] = header.bits == 1 ? Grey(PackedSample(lines, x, 1) * 255)
                                     : MakeRgb(lines[x], lines[x + planeStep], lines[x + 2 * planeStep]);
    }
}

bool ApplyPalette(ByteReader& in, LImageBuffer& image)
{
    // The marker is expected right behind the last coded byte, so this may run only after every
    // line has been read.
    if (in.U8() != kPaletteMarker)
        return false;
    Argb palette[256];
    for (Argb& color : palette) {
        // Red and green are read in statements of their own because the order in which call
        // arguments are evaluated is not fixed.
        const uint8_t red = in.U8(); // missing bytes count as 0
        const uint8_t green = in.U8();
        color = MakeRgb(red, green, in.U8());
    }
    std::vector<Argb> row(image.GetWidth());
    for (int y = 0; y < image.GetHeight(); ++y) {
        ReadPixelRow(image, y, row);
        for (Argb& color : row)
            color = palette[BlueOf(color)];
        WritePixelRow(image, y, row);
    }
    return true;
}

void WriteHeader(ByteWriter& out, const LImageFormat& format)
{
    // Offsets count from here, so the header need not be at the start of the output.
    const size_t start = out.Position();
    out.U8(10); // manufacturer
    out.U8(5);  // version
    out.U8(1);  // run-length coded
    out.U8(8);  // bits in a plane
    out.U16Le(0);
    out.U16Le(0);
    out.U16Le(format.width - 1);
    out.U16Le(format.height - 1);
    out.U16Le(static_cast<uint64_t>(HorizontalResolutionForAspect(format) * kMetresPerInch));
    out.U16Le(static_cast<uint64_t>(format.resolutionY * kMetresPerInch));
    out.PadTo(start + kPlanesAt);
    out.U8(3);
    // Lines have an even length: 101 pixels are stored as 102 bytes. WriteLine adds the matching
    // byte.
    out.U16Le(RoundUp(format.width, 2));
    out.U16Le(1); // colour, not grey
    out.PadTo(start + kHeaderSize);
}

void WriteLine(ByteWriter& out, std::span<const Argb> row, int (*channel)(Argb))
{
    for (size_t x = 0; x < row.size();) {
        const int value = channel(row[x]);
        size_t run = 1;
        while (run < kLongestRun && x + run < row.size() && channel(row[x + run]) == value)
            ++run;
        // A single value of 0xC0 or more would be read as a count, so it is written as a run of
        // one: 200 becomes 0xC1 0xC8. Five 7s become 0xC5 7.
        if (run > 1 || value >= kRunFlag)
            out.U8(kRunFlag | run);
        out.U8(value);
        x += run;
    }
    // Fills an odd line up to the length in the header. The zero is below the run flag, so it
    // reads back as one plain byte.
    out.Zeros(row.size() % 2);
}

} // namespace

TaskResult DecodePcx(LTaskContext& task, ImageDecodeRecord& record)
{
    ShowDecoding(task, "PCX");
    const PcxHeader header = ReadHeader(record.input);
    const size_t rowBytes = size_t(header.lineBytes) * header.planes;
    // The fewest input bytes that a row can take. Two coded bytes give at most 63, so a row of 960
    // bytes needs about 30.5.
    const double leastRowBytes = header.isRunLength ? 2.0 * double(rowBytes) / kLongestRun : double(rowBytes);
    if (!header.IsSupported() ||
        !AllocateOutput(record, ImagePixelFormat::Bgr24, header.width, header.height, leastRowBytes))
        return TaskResult::Failed;
    record.output.SetResolution(uint32_t(header.dpiX / kMetresPerInch), uint32_t(header.dpiY / kMetresPerInch));
    // A pixel is 1 / dpiX wide and 1 / dpiY high, so its width relates to its height as dpiY to
    // dpiX.
    record.output.SetPixelAspect({header.dpiY, header.dpiX});
    record.sourceBitDepth = header.bits * header.planes;

    RunReader reader(record.input, header.isRunLength);
    LByteBuffer lines(rowBytes);
    const TaskResult result = DecodeRows(task, record.output, RowOrder::TopDown, [&](std::span<Argb> colors) {
        const bool isComplete = reader.Read(lines);
        ExpandLines(colors, lines, header);
        return isComplete;
    });
    if (result != TaskResult::Done)
        return result;
    const bool hasPalette = header.bits == 8 && header.planes == 1;
    // The palette is read from the same input that the lines came from, so a run left over means
    // that the two are out of step.
    if (reader.IsInsideRun() || (hasPalette && !ApplyPalette(record.input, record.output)))
        return TaskResult::Failed;
    return TaskResult::Done;
}

TaskResult EncodePcx(LTaskContext& task, const ImageEncodeRecord& record)
{
    ShowEncoding(task, "PCX");
    // Checked before anything is written, since the header has only 16 bits for each side.
    if (std::max(record.source.GetWidth(), record.source.GetHeight()) > kLongestSide)
        return TaskResult::Failed;
    WriteHeader(record.output, record.source.GetFormat());
    return VisitRows(task, record.source, RowOrder::TopDown, [&](std::span<const Argb> row) {
        // Each row is written as three lines in the order in which ExpandLines takes them.
        for (const auto channel : {RedOf, GreenOf, BlueOf})
            WriteLine(record.output, row, channel);
    });
}

} // namespace tolvane
