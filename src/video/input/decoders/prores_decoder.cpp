/*
 * Decodes a packet in one go: the frame header is parsed, the one or two pictures behind it go
 * into 10-bit planes, and those are converted to 8-bit Bgra in m_frame. SendPacket does all of
 * this and sets m_framePending, which ReceiveFrame clears as it hands the frame over. The planes
 * outlive the packet, so whatever a later frame leaves out still shows the earlier samples until
 * Reset drops them.
 */
#include "video/input/decoders/prores_decoder.h"

#include "base/rational.h"
#include "image/buffer/vectorized.h"

namespace tolvane {
namespace {

using namespace prores;

// Containers differ in how much of the frame's size and identifier they keep.
ByteSpan SkipFrameIdentifier(ByteSpan data)
{
    // The identifier is looked for behind a 4-byte size first, then at the very start. Data with
    // neither is taken to begin at the frame header.
    for (const size_t end : {8, 4})
        if (data.size() >= end && AsText(data.subspan(end - 4, 4)) == "icpf")
            return data.subspan(end);
    return data;
}

void ReadMatrix(ByteReader& in, QuantisationMatrix& matrix)
{
    const ByteSpan bytes = in.Bytes(matrix.size());
    std::copy(bytes.begin(), bytes.end(), matrix.begin());
}

// RDD 36, 5.1.1. Leaves the reader at the first picture.
std::optional<FrameHeader> ReadFrameHeader(ByteReader& in)
{
    constexpr size_t kShortestHeader = 20;
    constexpr int kChroma444 = 3;
    constexpr uint8_t kHasLumaMatrix = 2, kHasChromaMatrix = 1, kDefaultWeight = 4;

    FrameHeader header;
    const size_t size = in.U16Be();
    in.Skip(6); // version and encoder
    header.width = in.U16Be();
    header.height = in.U16Be();
    const uint8_t layout = in.U8();
    header.is444 = layout >> 6 == kChroma444;
    // A layout of 0xC8 gives 3 in the top two bits, so 4:4:4, and 2 here, so bottom field first.
    // The value 3 has no enumerator and is handled as top field first further on.
    header.interlaceMode = InterlaceMode(layout >> 2 & 3);
    in.Skip(4); // aspect, rate and colours
    const int alphaType = in.U8() & 0x0F;
    header.alphaBits = alphaType <= 2 ? 8 * alphaType : 0;
    in.Skip(1);

    const uint8_t matrices = in.U8();
    header.lumaMatrix.fill(kDefaultWeight);
    if (matrices & kHasLumaMatrix)
        ReadMatrix(in, header.lumaMatrix);
    // Must follow the reading of the luma matrix, which serves for chroma too when the header
    // brings no chroma matrix.
    header.chromaMatrix = header.lumaMatrix;
    if (matrices & kHasChromaMatrix)
        ReadMatrix(in, header.chromaMatrix);

    // The header states its own length, so any bytes beyond the fields read above are passed over.
    // Read errors are checked once, after this.
    in.Seek(size);
    if (!in.Ok() || size < kShortestHeader || header.width == 0 || header.height == 0)
        return std::nullopt;
    return header;
}

bool DecodePictures(ByteSpan data, const FrameHeader& header, Planes& planes)
{
    if (header.interlaceMode == InterlaceMode::Progressive)
        return DecodePicture(data, header, 0, planes);

    ByteReader in(data);
    in.Skip(1); // the size of the picture header
    const size_t firstSize = in.U32Be();
    const int firstLine = header.interlaceMode == InterlaceMode::BottomFieldFirst ? 1 : 0;
    if (firstSize > data.size() || !DecodePicture(data.first(firstSize), header, firstLine, planes))
        return false;
    // A packet may end after its first field; the lines of the other field then keep what the
    // planes held. Otherwise the second field takes the other parity, hence 1 - firstLine.
    return firstSize == data.size() || DecodePicture(data.subspan(firstSize), header, 1 - firstLine, planes);
}

// BT.709, from 10 bits in limited range to 8 in full range. The factors have 12 fraction bits.
Argb ToArgb(int y, int cb, int cr, int alpha)
{
    const auto level = [](int value) { return uint32_t(std::clamp(value >> 12, 0, 255)); };
    // 1192 / 4096 is about 255 / 876, and 2048 rounds to nearest: y = 940 gives 1046240 >> 12 =
    // 255, where 254 would come out without it.
    const int luma = 1192 * (y - 64) + 2048;
    cb -= kNeutralChroma;
    cr -= kNeutralChroma;
    return MakeArgb(alpha >> 2, level(luma + 1836 * cr), level(luma - 218 * cb - 546 * cr), level(luma + 2163 * cb));
}

// Each chroma sample of a 4:2:2 row, twice.
const uint16_t* Widen(const uint16_t* __restrict chroma, std::vector<uint16_t>& wide)
{
    for (size_t x = 0; x < wide.size() / 2; ++x)
        wide[2 * x] = wide[2 * x + 1] = chroma[x];
    return wide.data();
}

void ConvertToBgra(const Planes& planes, const FrameHeader& header, LImageBuffer& image)
{
    const int width = header.width;
    const std::vector<uint16_t> opaque(width, kOpaque);
    // Rounded up because Widen writes pairs: a width of 5 takes 3 chroma samples and fills 6
    // entries, of which the loop below reads 5.
    std::vector<uint16_t> wideCb(RoundUp(width, 2)), wideCr(RoundUp(width, 2));
    for (int y = 0; y < header.height; ++y) {
        const uint16_t* luma = planes.y.Row(y);
        const uint16_t* cb = header.is444 ? planes.cb.Row(y) : Widen(planes.cb.Row(y), wideCb);
        const uint16_t* cr = header.is444 ? planes.cr.Row(y) : Widen(planes.cr.Row(y), wideCr);
        const uint16_t* alpha = header.alphaBits != 0 ? planes.alpha.Row(y) : opaque.data();
        Argb* out = reinterpret_cast<Argb*>(image.Row(y));
        for (int x = 0; x < width; ++x)
            out[x] = ToArgb(luma[x], cb[x], cr[x], alpha[x]);
    }
}

// A packet without a time gets 0, and one without a usable time base is taken to count
// milliseconds already. With a base of 1/30, a pts of 45 becomes 45 * 1000 / 30 = 1500.
int64_t GetTimeMs(const LMediaPacket& packet)
{
    if (packet.pts == kNoPacketTime)
        return 0;
    const bool hasTimeBase = packet.timeBaseNum > 0 && packet.timeBaseDen > 0;
    return hasTimeBase ? Rescale(packet.pts, int64_t(packet.timeBaseNum) * 1000, packet.timeBaseDen) : packet.pts;
}

} // namespace

bool LProResDecoder::SendPacket(const LMediaPacket& packet)
{
    ByteReader in(SkipFrameIdentifier(packet.data));
    const std::optional<FrameHeader> header = ReadFrameHeader(in);
    // The order matters: Prepare gives the planes the size that DecodePictures relies on when it
    // writes.
    if (!header || !m_planes.Prepare(*header, in.Remaining()) || !DecodePictures(in.Rest(), *header, m_planes))
        return false;

    m_fieldOrder = header->interlaceMode == InterlaceMode::Progressive        ? FieldOrder::Progressive
                   : header->interlaceMode == InterlaceMode::BottomFieldFirst ? FieldOrder::BottomFirst
                                                                              : FieldOrder::TopFirst;
    m_framePending = m_frame.Allocate({ImagePixelFormat::Bgra, header->width, header->height}, GetTimeMs(packet));
    if (m_framePending)
        pixel::RunVectorized([&] { ConvertToBgra(m_planes, *header, m_frame.GetImage()); });
    return m_framePending;
}

bool LProResDecoder::ReceiveFrame(LVideoFrame& frame)
{
    if (!std::exchange(m_framePending, false))
        return false;
    frame.Swap(m_frame);
    return true;
}

void LProResDecoder::Reset()
{
    // An undelivered frame is dropped. Emptying the planes makes the next Prepare fill them with
    // the background again.
    m_framePending = false;
    m_planes = {};
}

} // namespace tolvane
