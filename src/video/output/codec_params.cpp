/*
 * Derives what the encoders need from the output settings and from constant tables. GetCodecParams
 * picks a way to fill VideoCodecParams by container type, and EnsureEncoderComponents asks it for
 * the audio codec before it installs anything. The tables indexed by quality are read through
 * UsableQuality, which keeps a bad setting from reaching past a row. No state is kept between
 * calls, so only the installing function has an order of steps that matters.
 */
#include "video/output/codec_params.h"

#include "services/components/components.h"
#include "video/input/video_stream.h"

#include <algorithm>

namespace tolvane {
namespace {

// Sizes every row indexed by quality. A row with fewer values than this still compiles and is
// filled up with zeros.
constexpr int kQualityCount = kBestQuality + 1;

// The position in the table is the index that GetDivxProfile takes, so reordering the rows changes
// what a stored index means.
constexpr VideoDeviceProfile kDivxProfiles[kVideoDeviceProfileCount] = {
    {"DivxMobile", "Divx Mobile", {320, 240}, 30, 600, 12500, 640, 1},
    {"DivxHomeTheater", "Divx Home Theater", {720, 576}, 25, 4000, 8000, 3080, 1},
    {"DivxHD720p", "Divx HD 720p", {1280, 720}, 30, 8000, 32000, 6144, 2},
    {"DivxHD1080p", "Divx HD 1080p", {1920, 1080}, 30, 20000, 36000, 16776, 2},
};

constexpr VideoDeviceProfile kXvidProfiles[kVideoDeviceProfileCount] = {
    {"XvidMobile", "Xvid Mobile", {352, 240}, 30, 1334, 8000, 1048, 2},
    {"XvidHome", "Xvid Home", {720, 576}, 25, 4854, 8000, 3145, 2},
    {"XvidHD720", "Xvid HD 720", {1280, 720}, 30, 9708, 16000, 6291, 2},
    {"XvidHD1080", "Xvid HD 1080", {1920, 1080}, 30, 20480, 36000, 16769, 2},
};

struct BitRateRow {
    int64_t pixels;
    int bitRates[kQualityCount];
};

// Has to stay sorted by rising pixels: EstimateVideoBitrate keeps the last row that is not larger
// than the picture.
constexpr BitRateRow kBitRateRows[] = {
    {102'240, {250, 300, 400, 500, 700}},
    {230'400, {400, 500, 700, 900, 1200}},
    {409'440, {500, 750, 1000, 1500, 2000}},
    {921'600, {1500, 2000, 2500, 3000, 4000}},
    {2'073'600, {3000, 3500, 4000, 5000, 6000}},
    {3'686'400, {6000, 8000, 10000, 12000, 14000}},
    {8'294'400, {14000, 16000, 19000, 22000, 25000}},
};

struct QualityRow {
    CodecId codec;
    int levels[kQualityCount];
};

// The scales run in different directions: from worst to best quality H264 falls from 50 to 17,
// while Theora climbs from 0 to 10. A level means nothing without its codec.
constexpr QualityRow kQualityRows[] = {
    {CodecId::Mpeg4, {16, 11, 8, 5, 2}},   {CodecId::H264, {50, 37, 28, 23, 17}}, {CodecId::Theora, {0, 3, 6, 8, 10}},
    {CodecId::Vorbis, {0, 3, 6, 8, 10}},   {CodecId::Vp8, {45, 30, 20, 10, 4}},   {CodecId::Vp9, {45, 30, 20, 10, 4}},
    {CodecId::Hevc, {50, 42, 35, 28, 24}},
};

// A value out of range becomes the default, not the nearest end: 7 gives kDefaultQuality, not
// kBestQuality.
int UsableQuality(int quality)
{
    return quality >= 0 && quality <= kBestQuality ? quality : kDefaultQuality;
}

VideoCodecParams Codecs(CodecId video, CodecId audio, int sampleRate = 0, int channels = 0, int audioBitRate = 0)
{
    VideoCodecParams params;
    params.videoCodec = video;
    params.audioCodec = audio;
    params.sampleRate = sampleRate;
    params.channels = channels;
    params.audioBitRate = audioBitRate;
    return params;
}

VideoCodecParams GenericParams(const LVideoOutputSettings& settings)
{
    using enum ContainerType;
    VideoCodecParams params = Codecs(settings.videoCodec, settings.audioCodec);
    params.video = settings.video;
    params.video.quality = UsableQuality(settings.video.quality);
    params.audio = settings.audio;
    params.audio.quality = UsableQuality(settings.audio.quality);
    // Here 0 stands for no limit, so that the source's channels are kept.
    params.maxChannels = settings.keepChannels ? 0 : settings.channels;

    const ContainerType type = settings.type;
    params.videoConfigInContainer = type == Mp4 || type == M4v || type == Mov || type == Matroska;
    params.audioConfigInContainer = params.videoConfigInContainer || type == Flv;
    // The sample rates set from here on are forced by the container and codec; other combinations
    // keep the 0 from Codecs. The two Flv cases exclude each other, as they ask for different
    // video codecs.
    if (settings.UsesPspMuxer() && settings.videoCodec != CodecId::H264)
        params.sampleRate = 24000;
    if (type == Flv && settings.videoCodec == CodecId::H264)
        params.sampleRate = 44100;
    if (type == Flv && settings.videoCodec == CodecId::Flv1) {
        params.sampleRate = 22050;
        params.channels = 1;
    }
    return params;
}

VideoCodecParams AviParams(const AviOutputSettings& avi)
{
    // This is an empty set of parameters, not an empty optional, so EnsureEncoderComponents goes
    // on instead of failing.
    if (avi.type != AviType::BuiltIn)
        return {};
    // Scales the rate to what two channels would take: 64 for mono becomes 128, and 192 for stereo
    // stays 192. The test for channels avoids a division by zero.
    const int stereoBitRate = avi.channels > 0 ? avi.audioBitRate / avi.channels * 2 : avi.audioBitRate;
    VideoCodecParams params = Codecs(CodecId::None, CodecId::Mp3, avi.sampleRate, avi.channels, stereoBitRate);
    switch (avi.codec) {
    case AviVideoCodec::H264:
        params.videoCodec = CodecId::H264;
        params.video = avi.h264;
        break;
    case AviVideoCodec::Mpeg4:
        params.videoCodec = CodecId::Mpeg4;
        params.video = avi.mpeg4;
        break;
    case AviVideoCodec::HuffYuv:
        params.videoCodec = CodecId::HuffYuv;
        break;
    }
    return params;
}

VideoCodecParams M2tsParams(const M2tsOutputSettings& m2ts)
{
    VideoCodecParams params = Codecs(m2ts.videoCodec, m2ts.audioCodec, 96000, 2);
    params.video = m2ts.rateControl;
    return params;
}

// Empty when the linked libraries do the work.
std::string_view AudioEncoderComponent(CodecId codec)
{
    // AAC names its component unconditionally. The other three need theirs only when FFmpeg has no
    // encoder for the codec.
    switch (codec) {
    case CodecId::Aac:
        return "aacenc4";
    case CodecId::AmrNb:
        return FFmpegFindEncoder(codec) ? "" : "amrenc3x64";
    case CodecId::Mp3:
        return FFmpegFindEncoder(codec) ? "" : kMp3EncoderComponent;
    case CodecId::Ac3:
        return FFmpegFindEncoder(codec) ? "" : "ac3enc";
    default:
        return "";
    }
}

} // namespace

std::optional<VideoCodecParams> LVideoOutputSettings::GetCodecParams() const
{
    using enum ContainerType;
    // Comes first, so the switch below has to name only the containers that are muxed in other
    // ways.
    if (IsFFmpegMuxedContainer(type))
        return GenericParams(*this);
    switch (type) {
    case Avi:
        return AviParams(avi);
    case WindowsMedia:
        return Codecs(CodecId::Wmv2, CodecId::WmaV2, 48000, 2, windowsMedia.audioBitRate);
    case Mpeg:
        return Codecs(mpeg.videoCodec, CodecId::Mp2);
    case ThreeGp:
        return Codecs(threeGp.videoCodec, threeGp.soundCodec);
    case Vob:
        return Codecs(vob.videoCodec, CodecId::Ac3, 48000, 2, vob.audioBitRate);
    case Gif:
        return Codecs(CodecId::Gif, CodecId::None);
    case Dv:
        return Codecs(CodecId::DvVideo, CodecId::PcmS16Le);
    case M2ts:
        return M2tsParams(m2ts);
    case Hls:
        return Codecs(hls.videoCodec, hls.audioCodec, hls.sampleRate);
    case Divx:
    case Xvid:
        return Codecs(CodecId::Mpeg4, CodecId::Ac3);
    case Amv:
        return Codecs(CodecId::Amv, CodecId::AdpcmImaAmv);
    case Dpg:
    // These types are known but prescribe nothing here. They must not fall to the default, whose
    // empty optional means an unknown type.
    case Apng:
        return VideoCodecParams{};
    default:
        return std::nullopt;
    }
}

int GetStereoBitRate(const AudioRateControl& control)
{
    constexpr int kByQuality[kQualityCount] = {64, 128, 160, 192, 320};
    return control.useQuality ? kByQuality[UsableQuality(control.quality)] : control.bitRate;
}

int GetAudioFrameSamples(CodecId codec, int sampleRate)
{
    switch (codec) {
    case CodecId::AmrNb:
        return 160;
    case CodecId::Mp3:
        // Layer III has half as many samples in a frame at the low sample rates; 32000 itself
        // still counts as high.
        return sampleRate < 32000 ? 576 : 1152;
    case CodecId::Aac:
        return 1024;
    case CodecId::Ac3:
        return 256;
    default:
        return 0;
    }
}

int GetCodecQualityRow(CodecId codec, int quality)
{
    const auto* row = std::ranges::find(kQualityRows, codec, &QualityRow::codec);
    return row == std::end(kQualityRows) ? -1 : row->levels[UsableQuality(quality)];
}

// Scales the bit rate of the nearest row that is not larger by the pixel count, then by the frame
// rate. For 640x480 at quality 2, the row of 230'400 pixels gives 700 * 307200 / 230400 = 933 at
// kNtscFrameRate, with a maximum of 1399.
std::optional<VideoBitRates> EstimateVideoBitrate(CodecId codec, LSize size, int quality, double frameRate)
{
    if (codec != CodecId::H263 && codec != CodecId::RealVideo2 && codec != CodecId::Flv1 && codec != CodecId::Vp8)
        return std::nullopt;
    const int64_t pixels = int64_t(size.width) * size.height;
    // A picture smaller than every row keeps the first one and is scaled down from it: 320x240 at
    // quality 2 gets 400 * 76800 / 102240, about 300.
    const BitRateRow* row = kBitRateRows;
    for (const BitRateRow& candidate : kBitRateRows) {
        if (candidate.pixels <= pixels)
            row = &candidate;
    }
    const double atNtscRate = double(row->bitRates[UsableQuality(quality)] * pixels) / double(row->pixels);
    const int average = int(atNtscRate * (frameRate / kNtscFrameRate));
    return VideoBitRates{average, int(average * 1.5)};
}

const VideoDeviceProfile* GetDivxProfile(int index)
{
    return index >= 0 && index < kVideoDeviceProfileCount ? &kDivxProfiles[index] : nullptr;
}

const VideoDeviceProfile* GetXvidProfile(int index)
{
    return index >= 0 && index < kVideoDeviceProfileCount ? &kXvidProfiles[index] : nullptr;
}

// Only ever shrinks. For 1920x1080 within 720x576 the width is the tighter side: 720 * 1080 / 1920
// = 405, which is rounded up to 406, so the result is 720x406. The rounded side stays within the
// limit as long as the limit is even.
bool FitFrameSizeEven(LSize& size, LSize limit)
{
    // An empty size has to leave here, for its sides are divisors below.
    if (size.IsEmpty() || (size.width <= limit.width && size.height <= limit.height))
        return false;
    // Cross products compare the two proportions exactly, without fractions, and 64 bits keep them
    // from overflowing.
    const int64_t byWidth = int64_t(limit.width) * size.height;
    const int64_t byHeight = int64_t(limit.height) * size.width;
    if (byWidth == byHeight)
        size = limit;
    else if (byWidth < byHeight)
        size = {limit.width, RoundUp(int(byWidth / size.width), 2)};
    else
        size = {RoundUp(int(byHeight / size.height), 2), limit.height};
    return true;
}

TaskResult EnsureEncoderComponents(LTaskContext& task, const LVideoOutputSettings& settings, EncoderNeeds needs)
{
    if (task.IsCancelled())
        return TaskResult::Cancelled;
    // GetCodecParams has no case for None, so a task without output has to be settled before it is
    // asked.
    if (settings.type == ContainerType::None)
        return TaskResult::Done;
    const std::optional<VideoCodecParams> params = settings.GetCodecParams();
    if (!params)
        return TaskResult::Failed;

    // An empty name stands for nothing to install and is skipped.
    for (const std::string_view component : {needs.ffmpegVideo ? kFFmpegComponent : std::string_view(),
                                             needs.audio ? AudioEncoderComponent(params->audioCodec) : ""}) {
        // A false result can also come from the user cancelling during the installation, so the
        // task is asked which it was.
        if (!component.empty() && !EnsureComponent(task, component))
            return task.IsCancelled() ? TaskResult::Cancelled : TaskResult::Failed;
    }
    return TaskResult::Done;
}

} // namespace tolvane
