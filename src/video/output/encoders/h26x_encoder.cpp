#include "video/output/encoders/h26x_encoder.h"

#include "codec/ffmpeg.h"

#include <cmath>

namespace tolvane {
namespace {

// In kbit/s.
struct BitRateRow {
    double pixels;
    double at30;
    double at60;
};

constexpr BitRateRow kBitRateRows[] = {
    {0, 0, 0},
    {640 * 360, 1024, 1536},
    {854 * 480, 2560, 4096},
    {1280 * 720, 5120, 7680},
    {1920 * 1080, 8192, 12288},
    {2560 * 1440, 16384, 24576},
    {3840 * 2160, 35840, 54272},
};

constexpr double kQualityFactors[kBestQuality + 1] = {0.25, 0.5, 0.75, 1, 1.5};

// The multiplexer sends a picture half a second before it is decoded, so the buffer holds no more than that.
constexpr int64_t kBluRayPeakBitRate = 30'000'000;
constexpr int64_t kBluRayHighestBitRate = kBluRayMaxVideoBitRate * int64_t(1000);
constexpr int kBluRayBufferBits = 15'000'000;

int DeriveKilobitsPerSecond(LSize size, double frameRate, int quality)
{
    const double pixels = double(size.width) * size.height;
    const BitRateRow* above = std::find_if(std::begin(kBitRateRows) + 1, std::end(kBitRateRows) - 1,
                                           [&](const BitRateRow& row) { return row.pixels >= pixels; });
    const BitRateRow* below = above - 1;
    const double position = (pixels - below->pixels) / (above->pixels - below->pixels);
    const double at30 = std::lerp(below->at30, above->at30, position);
    const double at60 = std::lerp(below->at60, above->at60, position);
    const double rate = std::ceil(frameRate <= 30 ? at30 / 30 * frameRate
                                                  : at30 + (at60 - at30) / 30 * (std::min(frameRate, 60.0) - 30));
    return int(rate * (quality >= 0 && quality <= kBestQuality ? kQualityFactors[quality] : 1));
}

int KeyFrameInterval(const VideoRateControl& rateControl, double frameRate)
{
    constexpr double kDefaultSeconds = 0.1;
    if (rateControl.useKeyFrameInterval && rateControl.keyFrameInterval > 0)
        return rateControl.keyFrameInterval;
    return std::max(int(frameRate * kDefaultSeconds), 1);
}

bool SetProfile(FFmpegOptions& options, H264ProfileLevel wanted)
{
    constexpr int kBaseline = 66, kMain = 77, kHigh = 100;
    constexpr int kLevels[] = {30, 31, 32, 40, 41, 42, 50, 51, 52};
    const auto [profile, level] = wanted;
    const bool hasLevel = std::ranges::count(kLevels, level) > 0 || (profile == kBaseline && level == 13);
    if (!hasLevel || (profile != kBaseline && profile != kMain && profile != kHigh))
        return false;
    options.Set("profile", profile == kHigh ? "high" : profile == kMain ? "main" : "baseline");
    options.Set("level", level);
    return true;
}

// Whether the pictures are coded as fields, and not as frames that say they are two.
bool ConstrainForBluRay(const CodecContext& context, FFmpegOptions& options, const LVideoStreamFormat& format)
{
    const double frameRate = format.frameRate;
    context->gop_size = std::min(context->gop_size, int(frameRate));
    context->bit_rate = std::min(context->bit_rate, kBluRayHighestBitRate);
    context->rc_max_rate = std::clamp(context->bit_rate * 20 / 19, kBluRayPeakBitRate, kBluRayHighestBitRate);
    context->rc_buffer_size = kBluRayBufferBits;
    context->color_primaries = AVCOL_PRI_BT709;
    context->color_trc = AVCOL_TRC_BT709;
    context->colorspace = AVCOL_SPC_BT709;
    options.Set("profile", "high");
    options.Set("level", "4.1");

    // Blu-ray has 25 and 29.97 pictures a second only as interlaced video. Fields that a source kept are coded as
    // such; progressive pictures are coded as frames that say they are two fields.
    std::string params = "bluray-compat=1:aud=1:slices=4:nal-hrd=vbr:force-cfr=1";
    const bool interlaced = frameRate >= kPalFrameRate;
    const bool codesFields = interlaced && format.wovenFields && format.fieldOrder != FieldOrder::Progressive;
    if (codesFields)
        context->flags |= AV_CODEC_FLAG_INTERLACED_DCT;
    if (interlaced)
        params += codesFields ? ":pic-struct=1" : ":fake-interlaced=1:pic-struct=1";
    options.Set("x264-params", params);
    return codesFields;
}

// The groups are as long as they may be, but a chapter needs 0.4 s of its own: in whole pictures, at most that.
PictureGroupPlan PlanBluRayGroups(int longest, double frameRate, std::shared_ptr<const ChapterStarts> chapters)
{
    constexpr double kShortestChapterSeconds = 0.4;
    const GroupSizes sizes{
        .usual = longest, .shortest = int(std::floor(kShortestChapterSeconds * frameRate + 1e-9)), .longest = longest};
    return {sizes, 1000 / frameRate, std::move(chapters)};
}

} // namespace

int64_t ChooseH26xBitRate(const VideoRateControl& rateControl, LSize size, double frameRate)
{
    const int kilobits = rateControl.useQuality || rateControl.bitRate <= 0
                             ? DeriveKilobitsPerSecond(size, frameRate, rateControl.quality)
                             : rateControl.bitRate;
    return std::max(kilobits, 1) * int64_t(1024) * 11 / 10;
}

bool LH26xEncoder::Open(const LVideoOutputSettings& settings, const LVideoStreamFormat& format,
                        std::optional<H264ProfileLevel> profile)
{
    const std::optional<VideoCodecParams> params = settings.GetCodecParams();
    if (!params || (params->videoCodec != CodecId::H264 && params->videoCodec != CodecId::Hevc))
        return false;
    CodecContext context = MakeContext(params->videoCodec, format);
    if (!context)
        return false;
    // The rule that every codec follows gives one thread to HEVC, which is encoded in software here.
    if (params->videoCodec == CodecId::Hevc)
        context->thread_count = 0; // the library knows best
    context->bit_rate = ChooseH26xBitRate(params->video, format.image.GetSize(), format.frameRate);
    context->gop_size = KeyFrameInterval(params->video, format.frameRate);
    if (params->videoConfigInContainer || settings.type == ContainerType::Flv)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    FFmpegOptions options;
    options.Set("preset", "veryfast");
    if (settings.realTime)
        options.Set("tune", "zerolatency");
    if (params->videoCodec == CodecId::Hevc)
        options.Set("x265-params", "log-level=none:bframes=0:open-gop=0");
    else if (profile && !SetProfile(options, *profile))
        return false;
    if (settings.type == ContainerType::M2ts && settings.m2ts.bdav) {
        // The encoder keeps to the average that it is given, and a disc's is counted against its size: one that is
        // set is kept as it stands.
        if (!params->video.useQuality && params->video.bitRate > 0)
            context->bit_rate = params->video.bitRate * int64_t(1000);
        if (ConstrainForBluRay(context, options, format))
            SetFieldOrder(format.fieldOrder);
        if (settings.chapterStarts) {
            m_groups = PlanBluRayGroups(context->gop_size, format.frameRate, settings.chapterStarts);
            options.Set("forced-idr", 1);
        }
    } else {
        context->time_base = {1, 1000}; // the rate may vary
    }
    return OpenContext(std::move(context), &options);
}

} // namespace tolvane
