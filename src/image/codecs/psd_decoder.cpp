// Reads the merged picture at the end of a PSD document, and none of its layers.
#include "image/codecs/image_codec.h"

namespace tolvane {
namespace {

constexpr int kMostChannels = 24;
constexpr uint32_t kLongestSide = 30000;
constexpr size_t kPaletteEntries = 256;
// The most bytes that one packet yields: its header counts up to 127, plus one.
constexpr size_t kLongestPacket = 128;

enum class ColorMode { Grey = 1, Indexed = 2, Rgb = 3, Cmyk = 4 };
// Red, Green and Blue must stay first and in this order, as PlaceSample computes a byte offset
// from their values.
enum class Channel { Red, Green, Blue, Alpha, Grey, Index, Black };

struct PsdHeader {
    int channels = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    int bits = 0;
    ColorMode mode{};
};

PsdHeader ReadHeader(ByteReader& in)
{
    if (in.Text(4) != "8BPS" || in.U16Be() != 1 || in.BigEndian(6) != 0)
        in.Fail();
    // Braces evaluate their items from left to right, so these reads follow the order of the file.
    // Parentheses would not promise that.
    const PsdHeader header{in.U16Be(), in.U32Be(), in.U32Be(), in.U16Be(), static_cast<ColorMode>(in.U16Be())};
    if (header.channels > kMostChannels || std::max(header.width, header.height) > kLongestSide ||
        (header.bits != 8 && header.bits != 16))
        in.Fail();
    return header;
}

// The channels that make up the picture, in the order of the file; none for a document that we cannot read.
std::vector<Channel> ChooseChannels(const PsdHeader& header)
{
    std::vector<Channel> channels;
    if (header.mode == ColorMode::Grey)
        channels = {Channel::Grey};
    else if (header.mode == ColorMode::Indexed && header.bits == 8 && header.channels == 1)
        channels = {Channel::Index};
    else if (header.mode == ColorMode::Rgb)
        channels = {Channel::Red, Channel::Green, Channel::Blue};
    else if (header.mode == ColorMode::Cmyk) // inks are stored inverted, so cyan reads as red
        channels = {Channel::Red, Channel::Green, Channel::Blue, Channel::Black};

    // An RGB document with two channels, or a mode not listed above, ends here with an empty list,
    // which DecodePsd takes as failure.
    if (channels.empty() || header.channels < std::ssize(channels))
        return {};
    // The first channel beyond the colours is taken as alpha and later ones are ignored: five
    // channels in RGB give red, green, blue and alpha.
    if (header.channels > std::ssize(channels))
        channels.push_back(Channel::Alpha);
    return channels;
}

// Packets may cross the ends of rows.
class PackBitsReader {
public:
    // Plain data is treated as one literal packet of SIZE_MAX bytes, so Read needs no second path
    // for it.
    PackBitsReader(ByteReader& in, bool isPacked) : m_in(in), m_left(isPacked ? 0 : SIZE_MAX) {}

    // Fills `bytes` from as many packets as it takes and keeps the rest of the last one in m_left.
    // With rows of 60 bytes, a run of 100 fills one row and leaves 40 for the next. On an input
    // that has already failed it reads nothing and returns false.
    bool Read(MutableByteSpan bytes)
    {
        while (!bytes.empty() && m_in.Ok()) {
            if (m_left == 0)
                ReadPacketHeader();
            const size_t count = std::min(m_left, bytes.size());
            if (m_isRun) {
                std::fill_n(bytes.begin(), count, m_value);
            } else {
                const ByteSpan literal = m_in.Bytes(count);
                // Copies by the literal's own length, not by `count`, so a short read cannot run
                // past its end.
                std::copy(literal.begin(), literal.end(), bytes.begin());
            }
            m_left -= count;
            bytes = bytes.subspan(count);
        }
        return m_in.Ok();
    }

private:
    void ReadPacketHeader()
    {
        const int header = static_cast<int8_t>(m_in.U8());
        // m_left stays 0, so the caller places nothing and goes on to the next header.
        if (header == INT8_MIN) // does nothing
            return;
        m_isRun = header < 0;
        // The header is a signed byte: 0xFE is -2, a run of 3, while 0x02 announces 3 literal
        // bytes.
        m_left = std::abs(header) + 1;
        if (m_isRun)
            m_value = m_in.U8();
    }

    ByteReader& m_in;
    size_t m_left;
    bool m_isRun = false;
    uint8_t m_value = 0;
};

// `pixel` is B, G, R and perhaps A. The palette holds all reds, then all greens, then all blues.
void PlaceSample(uint8_t* pixel, Channel channel, uint8_t sample, ByteSpan palette)
{
    switch (channel) {
    case Channel::Red:
    case Channel::Green:
    case Channel::Blue:
        // Red is 0 and lands in byte 2; Blue is 2 and lands in byte 0.
        pixel[2 - static_cast<int>(channel)] = sample;
        break;
    case Channel::Alpha:
        pixel[3] = sample;
        break;
    case Channel::Grey:
        std::fill_n(pixel, 3, sample);
        break;
    case Channel::Index:
        for (size_t i = 0; i < 3; ++i)
            pixel[2 - i] = palette[i * kPaletteEntries + sample];
        break;
    case Channel::Black:
        for (size_t i = 0; i < 3; ++i)
            pixel[i] = (sample * pixel[i] * 257 + 255) >> 16;
        break;
    }
}

} // namespace

TaskResult DecodePsd(LTaskContext& task, ImageDecodeRecord& record)
{
    ShowDecoding(task, "PSD");
    ByteReader& in = record.input;
    const PsdHeader header = ReadHeader(in);
    const ByteSpan palette = in.Bytes(in.U32Be());
    in.Skip(in.U32Be()); // image resources
    in.Skip(in.U32Be()); // layers and masks
    const int compression = in.U16Be();
    const bool isPacked = compression == 1;
    // Counts the channels of the file, not just the chosen ones. The lengths are not needed, since
    // packets tell their own size.
    if (isPacked)
        in.Skip(size_t{2} * header.height * header.channels); // the length of every row

    const std::vector<Channel> channels = ChooseChannels(header);
    if (channels.empty() || compression > 1 ||
        (header.mode == ColorMode::Indexed && palette.size() != 3 * kPaletteEntries))
        return TaskResult::Failed;
    const size_t sampleBytes = header.bits / 8;
    const ImagePixelFormat format =
        channels.back() == Channel::Alpha ? ImagePixelFormat::Bgra : ImagePixelFormat::Bgr24;
    // A packed run of two bytes yields at most 128, so a row of 3840 bytes may shrink to 60 but no
    // further.
    const double rowBytes = double(header.width) * double(sampleBytes * channels.size());
    if (!AllocateOutput(record, format, header.width, header.height,
                        isPacked ? 2 * rowBytes / kLongestPacket : rowBytes))
        return TaskResult::Failed;

    record.sourceBitDepth = header.bits * header.channels;
    PackBitsReader reader(in, isPacked);
    LByteBuffer samples(header.width * sampleBytes);
    const size_t pixelBytes = GetBytesPerPixel(format);
    // The file holds one whole plane after another, so a single index runs over the rows of all
    // the chosen planes. With a height of 100, index 250 is row 50 of the third channel. The
    // reader carries its packet from row to row, so the rows must come in order.
    return ForEachRow(task, std::ssize(channels) * header.height, [&](int index) {
        if (!reader.Read(samples))
            return false;
        const Channel channel = channels[index / header.height];
        uint8_t* const row = record.output.Row(static_cast<int>(index % header.height));
        for (size_t x = 0; x < header.width; ++x) // of 16 bits, the high byte
            PlaceSample(row + x * pixelBytes, channel, samples[x * sampleBytes], palette);
        return true;
    });
}

} // namespace tolvane
