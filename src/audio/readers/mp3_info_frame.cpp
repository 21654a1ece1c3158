#include "audio/readers/mp3_info_frame.h"

#include <algorithm>
#include <array>

namespace tolvane {
namespace {

// The fields of an MPEG audio frame header (ISO/IEC 11172-3 and 13818-3) that place the Xing frame's fields.
enum class MpegVersion { V2_5 = 0, Reserved = 1, V2 = 2, V1 = 3 };
constexpr int kLayerThree = 1;
constexpr int kMonoMode = 3;
constexpr std::array kMpeg1SampleRates = {44100, 48000, 32000};
// Of layer III, in kbit/s, by the header's index; 0 is a free rate.
constexpr std::array<int, 15> kMpeg1BitRates = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr std::array<int, 15> kMpeg2BitRates = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

// Of the flags that say which fields follow the tag.
constexpr uint32_t kHasFrames = 1;
constexpr uint32_t kHasBytes = 2;
constexpr uint32_t kHasTableOfContents = 4;
constexpr uint32_t kHasQuality = 8;
constexpr size_t kTableOfContentsBytes = 100;
// Room for the tags that the count of bytes may take in: a picture of a few megabytes.
constexpr double kMostTagBytes = 16 << 20;

// The encoders whose version opens a LAME tag after the Xing fields, with the delay and padding in it.
constexpr std::string_view kLameTagEncoders[] = {"LAME", "Lavc", "Lavf"};
constexpr size_t kEncoderVersionBytes = 9;
// The revision, lowpass, peak, two replay gains, flags and bitrate stand before the delay and padding.
constexpr size_t kBytesBeforeDelay = 12;

struct FrameHeader {
    int64_t framesPerFrame = 0; // sample frames in one MPEG frame
    int sampleRate = 0;
    uint64_t bytes = 0;    // of the frame, 0 at a free rate
    double leastBytes = 0; // that a frame of this version and rate can take, at the lowest bit rate
    double mostBytes = 0;  // and at the highest
    // Where the Xing frame's tag stands: after the side information, which encoders count from the header's end even
    // where a checksum follows it.
    std::array<size_t, 2> tagOffsets{};
};

std::optional<FrameHeader> ReadFrameHeader(ByteSpan frame)
{
    ByteReader in(frame);
    const uint32_t header = in.U32Be();
    const auto version = static_cast<MpegVersion>(header >> 19 & 3);
    const uint32_t rateIndex = header >> 10 & 3;
    if (!in.Ok() || (header >> 21) != 0x7FF || (header >> 17 & 3) != kLayerThree || version == MpegVersion::Reserved ||
        rateIndex >= kMpeg1SampleRates.size())
        return std::nullopt;

    const bool mpeg1 = version == MpegVersion::V1;
    const uint32_t bitRateIndex = header >> 12 & 15;
    if (bitRateIndex == 15)
        return std::nullopt;
    const bool mono = (header >> 6 & 3) == kMonoMode;
    const bool hasCrc = (header >> 16 & 1) == 0;
    const int rateDivisor = mpeg1 ? 1 : version == MpegVersion::V2 ? 2 : 4;
    const size_t sideInfoBytes = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    const int sampleRate = kMpeg1SampleRates[rateIndex] / rateDivisor;
    const auto& bitRates = mpeg1 ? kMpeg1BitRates : kMpeg2BitRates;
    const double bytesPerKbit = (mpeg1 ? 144000.0 : 72000.0) / sampleRate;
    return FrameHeader{.framesPerFrame = mpeg1 ? 1152 : 576,
                       .sampleRate = sampleRate,
                       .bytes = uint64_t(bytesPerKbit * bitRates[bitRateIndex]) + (header >> 9 & 1),
                       .leastBytes = bytesPerKbit * bitRates[1],
                       .mostBytes = bytesPerKbit * bitRates.back() + 1,
                       .tagOffsets = {4 + sideInfoBytes, 4 + (hasCrc ? 2 : 0) + sideInfoBytes}};
}

// The fields after the tag's name.
std::optional<ByteReader> FindTag(ByteSpan frame, const FrameHeader& header)
{
    for (const size_t offset : header.tagOffsets) {
        ByteReader in(frame);
        in.Skip(offset);
        if (const std::string_view name = in.Text(4); name == "Xing" || name == "Info")
            return in;
    }
    return std::nullopt;
}

// The 12-bit delay and padding of the LAME tag, where the encoder wrote one.
int64_t ReadDelayAndPadding(ByteReader& in)
{
    const std::string_view encoder = in.Text(kEncoderVersionBytes);
    if (std::ranges::none_of(kLameTagEncoders, [&](std::string_view name) { return encoder.starts_with(name); }))
        return 0;
    in.Skip(kBytesBeforeDelay);
    const uint32_t delayAndPadding = in.U24Be();
    return in.Ok() ? (delayAndPadding >> 12) + (delayAndPadding & 0xFFF) : 0;
}

} // namespace

uint64_t Mp3InfoFrameBytes(ByteSpan firstFrame)
{
    const std::optional<FrameHeader> header = ReadFrameHeader(firstFrame);
    return header && FindTag(firstFrame, *header) ? header->bytes : 0;
}

std::optional<Mp3StatedLength> ReadMp3StatedLength(ByteSpan firstFrame)
{
    const std::optional<FrameHeader> header = ReadFrameHeader(firstFrame);
    std::optional<ByteReader> tag = header ? FindTag(firstFrame, *header) : std::nullopt;
    if (!tag)
        return std::nullopt;
    ByteReader& in = *tag;
    const uint32_t flags = in.U32Be();
    if (!in.Ok() || !(flags & kHasFrames))
        return std::nullopt;

    const uint32_t mpegFrames = in.U32Be();
    const int64_t frames = mpegFrames * header->framesPerFrame;
    const std::optional<uint32_t> bytes = flags & kHasBytes ? std::optional(in.U32Be()) : std::nullopt;
    if (!in.Ok())
        return std::nullopt;
    // A count of bytes that no frames of this kind could fill, or that could not hold them, is at odds with the count
    // of frames, and neither is believed. The bytes may take in the Info frame and tags beside the frames.
    constexpr double kMargin = 0.1;
    if (bytes && mpegFrames > 0 &&
        (double(*bytes) < header->leastBytes * mpegFrames * (1 - kMargin) ||
         double(*bytes) > header->mostBytes * (mpegFrames + 1) * (1 + kMargin) + kMostTagBytes))
        return std::nullopt;
    in.Skip((flags & kHasTableOfContents ? kTableOfContentsBytes : 0) + (flags & kHasQuality ? 4 : 0));
    const int64_t trimmed = in.Ok() ? ReadDelayAndPadding(in) : 0;
    return Mp3StatedLength{.frames = std::max<int64_t>(frames - trimmed, 0), .sampleRate = header->sampleRate};
}

} // namespace tolvane
