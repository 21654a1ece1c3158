/*
 * Decides how a movie is encoded, in two stages. MakeEncodePlan first turns the output settings
 * into a plan of wanted values, with PlanContainer choosing the rules by container type; a value
 * left at 0 or empty leaves the choice to the source. When the source is known,
 * ChoosePictureFormat and ChooseSoundFormat combine it with the plan and fit the result to what
 * the codec, the container and a device profile accept. The plan's container and codec fields
 * carry those rules from the first stage to the second.
 */
#include "video/output/libav/encode_plan.h"

#include "audio/codec_programs/codec_formats.h"
#include "video/output/encoders/mp3_encoder_stream.h"
#include "video/output/encoders/mpeg2_video_encoder.h"
#include "video/output/encoders/program_encoder_stream.h"

#include <cmath>

namespace tolvane {
namespace {

constexpr LSize kHandheldSize{320, 240};
constexpr int kLeastDvdAudioBitRate = 96;
constexpr int kDefaultAudioBitRate = 192;

std::optional<int> FindCodecQuality(CodecId codec, int quality)
{
    // Level 0 is a valid one; a negative row means that there is no level for this codec.
    const int level = GetCodecQualityRow(codec, quality);
    return level >= 0 ? std::optional(level) : std::nullopt;
}

// With a bit rate wanted, the quality fields are left alone. With a quality wanted, the codec's
// own level is used; a codec without one gets estimateFor instead, and VP8 gets both.
void PlanRateControl(VideoEncodePlan& video, const VideoRateControl& control)
{
    if (!control.useQuality) {
        video.bitRates.average = control.bitRate;
        return;
    }
    video.codecQuality = FindCodecQuality(video.codec, control.quality);
    if (!video.codecQuality || video.codec == CodecId::Vp8)
        video.estimateFor = control.quality;
}

// Except for AMR, ChooseSoundFormat takes bitRate as that of two channels even when channels is 1:
// a plan of 64 and one channel gives 32.
void PlanSound(AudioEncodePlan& audio, int bitRate, int sampleRate, int channels)
{
    audio.bitRate = bitRate;
    audio.sampleRate = sampleRate;
    audio.channels = channels;
}

// The pixel aspect is not set here. ChoosePictureFormat derives it from the display aspect and the
// picture size.
void PlanTelevisionPicture(VideoEncodePlan& video, bool pal, bool wideScreen)
{
    video.size = {kDvdPictureWidth, pal ? kPalPictureHeight : kNtscPictureHeight};
    video.frameRate = pal ? kPalFrameRate : kNtscFrameRate;
    video.displayAspect = wideScreen ? LRational{16, 9} : LRational{4, 3};
}

// Looks up quality levels by the codecs in the plan, so these must be set before the call. If the
// sound codec has no level for the wanted quality, the bit rate is used; if it has one, the bit
// rate is 0.
void PlanGeneralValues(EncodePlan& plan, const LVideoOutputSettings& settings, const VideoCodecParams& params)
{
    PlanRateControl(plan.video, params.video);
    plan.video.fast = settings.fastEncoding;
    if (params.audio.useQuality)
        plan.audio.codecQuality = FindCodecQuality(plan.audio.codec, params.audio.quality);
    plan.audio.bitRate = plan.audio.codecQuality ? 0 : GetStereoBitRate(params.audio);
    plan.audio.maxChannels = params.maxChannels;
}

void PlanOpenFormat(EncodePlan& plan, CodecId videoCodec, const LVideoOutputSettings& settings,
                    const VideoCodecParams& params)
{
    plan.video.codec = videoCodec;
    plan.audio.codec = CodecId::Vorbis;
    PlanGeneralValues(plan, settings, params);
    // Sound planned by quality arrives here with a bit rate of 0 and gets 128 beside its level.
    PlanSound(plan.audio, plan.audio.bitRate > 0 ? plan.audio.bitRate : 128, 44100, 2);
    if (plan.video.bitRates.average <= 0)
        plan.video.bitRates.average = 1000;
}

void PlanHandheld(EncodePlan& plan, const Mp4OutputSettings& mp4)
{
    if (mp4.iPodMuxer)
        plan.video.size = kHandheldSize;
    if (mp4.pspMuxer && plan.video.codec != CodecId::H264) {
        plan.video.size = kHandheldSize;
        plan.video.frameRate = kNtscFrameRate;
        plan.audio.sampleRate = 24000;
    }
}

// H.263 takes its picture size and bit rates from these settings. The other codecs get no size
// here and go through the common rate control.
void PlanThreeGp(EncodePlan& plan, const ThreeGpOutputSettings& threeGp)
{
    plan.audio.bitRate = threeGp.audioBitRate;
    if (plan.video.codec != CodecId::H263) {
        PlanRateControl(plan.video, {threeGp.mpeg4UseQuality, threeGp.mpeg4Quality, threeGp.mpeg4BitRate});
        return;
    }
    plan.video.size = {threeGp.width, threeGp.height};
    if (threeGp.customBitRate)
        plan.video.bitRates = {threeGp.averageBitRate, threeGp.maxBitRate};
    else
        plan.video.estimateFor = kDefaultQuality;
}

// Without a profile there is no plan at all. The profile's limits on size and frame rate are
// applied later, in ChoosePictureFormat.
bool PlanDeviceProfile(EncodePlan& plan, const VideoDeviceProfile* profile, int audioBitRate)
{
    if (!profile)
        return false;
    plan.video.profile = profile;
    plan.video.bitRates = {profile->averageBitRate, profile->maxBitRate};
    plan.audio.bitRate = audioBitRate;
    return true;
}

// Were kAmvSampleRate 22050, then 16 pictures a second would leave a remainder of 2 and give 22048
// Hz, which is 1378 samples a picture. A frame rate below 1 counts as 1 there, so the remainder is
// never taken by zero.
void PlanAmv(EncodePlan& plan, const AmvOutputSettings& amv)
{
    plan.video.codecQuality = 4;
    plan.video.size = {amv.width, amv.height};
    plan.video.frameRate = amv.frameRate;
    // Every picture is followed by the same whole number of samples, so the rate may be a few hertz short.
    PlanSound(plan.audio, 64, kAmvSampleRate - kAmvSampleRate % std::max(amv.frameRate, 1), 1);
}

// Returns false when the output cannot be planned: a DivX or Xvid profile that is not found, or a
// type without a case of its own that FFmpeg does not mux.
bool PlanContainer(EncodePlan& plan, const LVideoOutputSettings& settings, const VideoCodecParams& params)
{
    using enum ContainerType;
    switch (settings.type) {
    case Avi:
        PlanRateControl(plan.video, settings.avi.mpeg4);
        PlanSound(plan.audio, params.audioBitRate, params.sampleRate, params.channels);
        break;
    case WindowsMedia:
        plan.video.bitRates = {settings.windowsMedia.averageBitRate, settings.windowsMedia.maxBitRate};
        PlanSound(plan.audio, params.audioBitRate, params.sampleRate, params.channels);
        break;
    case Mpeg:
        plan.video.bitRates = {settings.mpeg.averageBitRate, settings.mpeg.maxBitRate};
        PlanSound(plan.audio, settings.mpeg.audioBitRate, settings.mpeg.sampleRate, 2);
        break;
    case ThreeGp:
        PlanThreeGp(plan, settings.threeGp);
        break;
    case Mp4:
    case M4v:
        PlanGeneralValues(plan, settings, params);
        PlanHandheld(plan, settings.type == Mp4 ? settings.mp4 : settings.m4v);
        break;
    case Vob:
        plan.video.bitRates = {settings.vob.averageBitRate, settings.vob.maxBitRate};
        plan.video.interlaced = settings.vob.interlaced && plan.video.codec == CodecId::Mpeg2Video;
        PlanTelevisionPicture(plan.video, settings.vob.pal, settings.vob.wideScreen);
        PlanSound(plan.audio, std::max(params.audioBitRate, kLeastDvdAudioBitRate), 48000, 2);
        break;
    case Dv:
        PlanTelevisionPicture(plan.video, settings.dv.pal, settings.dv.wideScreen);
        PlanSound(plan.audio, 0, 48000, 2);
        break;
    case M2ts:
        plan.video.bitRates.average = params.video.bitRate;
        PlanSound(plan.audio, kDefaultAudioBitRate, 48000, 2);
        break;
    case Ogg:
        PlanOpenFormat(plan, CodecId::Theora, settings, params);
        break;
    case WebM:
        // Any choice other than VP8 becomes VP9.
        PlanOpenFormat(plan, params.videoCodec == CodecId::Vp8 ? CodecId::Vp8 : CodecId::Vp9, settings, params);
        break;
    case Divx:
        return PlanDeviceProfile(plan, GetDivxProfile(settings.divx.profile), settings.divx.audioBitRate);
    case Xvid:
        return PlanDeviceProfile(plan, GetXvidProfile(settings.xvid.profile), settings.xvid.audioBitRate);
    case Amv:
        PlanAmv(plan, settings.amv);
        break;
    default:
        PlanGeneralValues(plan, settings, params);
        return IsFFmpegMuxedContainer(settings.type);
    }
    return true;
}

bool HasSquarePixelsOnly(ContainerType type)
{
    using enum ContainerType;
    return type == Flv || type == Avi || type == Divx || type == Xvid || type == Amv || type == RealMedia;
}

LSize FitSizeToCodec(const VideoEncodePlan& plan, LSize size)
{
    // Cuts down to a multiple but never below one: with 16, a side of 350 becomes 336 and a side
    // of 10 becomes 16.
    const auto cut = [](int side, int multiple) { return std::max(side - side % multiple, multiple); };
    if (plan.container == ContainerType::RealMedia)
        return {cut(size.width, 4), cut(size.height, 4)};
    switch (plan.codec) {
    case CodecId::Mpeg2Video:
        // The width loses pixels while the height gains a line: 719x479 becomes 704x480.
        return {cut(size.width, 16), RoundUp(size.height, 2)};
    case CodecId::Mpeg4:
    case CodecId::H264:
    case CodecId::Hevc:
    case CodecId::Wmv2:
        return {RoundUp(size.width, 2), RoundUp(size.height, 2)};
    case CodecId::HuffYuv:
        return {RoundUp(size.width, 2), size.height};
    default:
        return size;
    }
}

double FitRateToCodec(CodecId codec, double frameRate)
{
    constexpr double kMpegRates[] = {kFilmFrameRate, 24, kPalFrameRate, kNtscFrameRate, 30, 50, 2 * kNtscFrameRate, 60};
    constexpr double kHighestFlvRate = 255;
    // MPEG-1 and MPEG-2 streams name their frame rate by a code from a fixed list, so the nearest
    // entry is taken: 15 becomes the film rate, the lowest.
    if (codec == CodecId::Mpeg1Video || codec == CodecId::Mpeg2Video)
        return *std::ranges::min_element(kMpegRates, {}, [&](double rate) { return std::abs(rate - frameRate); });
    return codec == CodecId::Flv1 ? std::min(frameRate, kHighestFlvRate) : frameRate;
}

// Flash knows three sample rates.
void FitMp3ToContainer(ContainerType container, AudioStreamParams& params)
{
    const bool isStereo = params.channels > 1;
    if (container == ContainerType::Flv || container == ContainerType::Swf) {
        const int lowest = container == ContainerType::Flv ? 11025 : 22050;
        // In FLV, 8000 becomes 11025, 16000 becomes 22050 and 32000 becomes 44100. In SWF the
        // first two both become 22050.
        params.sampleRate = params.sampleRate <= lowest ? lowest : params.sampleRate <= 22050 ? 22050 : 44100;
    }
    if (container == ContainerType::Swf) {
        // Relies on the step above, after which the rate for SWF is either 22050 or 44100.
        const int least = params.sampleRate == 22050 ? (isStereo ? 48 : 32) : (isStereo ? 112 : 64);
        params.bitRate = std::max(params.bitRate, least);
    }
}

} // namespace

std::optional<EncodePlan> MakeEncodePlan(const LVideoOutputSettings& settings)
{
    const std::optional<VideoCodecParams> params = settings.GetCodecParams();
    if (!params || params->videoCodec == CodecId::None)
        return std::nullopt;
    EncodePlan plan;
    plan.video.container = plan.audio.container = settings.type;
    // The codecs go in before PlanContainer runs, because its helpers choose by them. It may still
    // replace them, as for Ogg and WebM.
    plan.video.codec = params->videoCodec;
    plan.audio.codec = params->audioCodec;
    return PlanContainer(plan, settings, *params) ? std::optional(plan) : std::nullopt;
}

// The order of the steps matters: the planned size comes first because the pixel aspect is derived
// from it, squaring the pixels may change the size again, and the codec's multiples are applied to
// that outcome.
LVideoStreamFormat ChoosePictureFormat(const VideoEncodePlan& plan, LVideoStreamFormat source)
{
    constexpr int kLargestAspectTerm = 255;
    LImageFormat& image = source.image;
    if (!plan.size.IsEmpty())
        image.Set(ImagePixelFormat::Yuv420p, plan.size.width, plan.size.height);
    // At 720x480, for example, a display aspect of 4:3 means pixels of 8:9.
    if (plan.displayAspect)
        image.SetPixelAspect(LimitSampleAspect(*plan.displayAspect, image.width, image.height));
    if (HasSquarePixelsOnly(plan.container) ||
        std::max(image.pixelAspect.num, image.pixelAspect.den) > kLargestAspectTerm)
        image.SquarePixelSize();

    LSize size = FitSizeToCodec(plan, image.GetSize());
    double frameRate = FitRateToCodec(plan.codec, plan.frameRate > 0 ? plan.frameRate : source.frameRate);
    // The profile comes after the codec, so that its limits have the last word on size and rate.
    if (plan.profile) {
        FitFrameSizeEven(size, plan.profile->maxSize);
        frameRate = std::min(frameRate, plan.profile->maxFrameRate);
    }
    image.Resize(ImagePixelFormat::Yuv420p, size.width, size.height);
    const LRational timeBase = FrameRateToTimeBase(frameRate);
    // Taken back from the time base so that the two agree: 1001/30000 gives 29.97.
    source.frameRate = double(timeBase.den) / timeBase.num;
    return source;
}

AudioStreamParams ChooseSoundFormat(const AudioEncodePlan& plan, int sampleRate, int channels)
{
    constexpr int kBroadcastRates[] = {48000, 44100, 32000};
    constexpr int kMostAc3Channels = 6;
    constexpr int kMostMonoMp2BitRate = 192;

    AudioStreamParams params{plan.codec, plan.sampleRate > 0 ? plan.sampleRate : sampleRate, channels};
    // A planned count is binding, while maxChannels just caps that of the source. With neither,
    // the source's count stays.
    if (plan.channels > 0)
        params.channels = plan.channels;
    else if (plan.maxChannels > 0)
        params.channels = std::min(channels, plan.maxChannels);
    // Starts from the plan's rate at each call, so a later cut in channels scales it anew: 192
    // gives 576 for six channels, and 192 again once they are cut to two. The halving comes first
    // and drops an odd unit, so 97 gives 96 for stereo.
    const auto setChannels = [&](int count) {
        params.channels = count;
        params.bitRate = plan.bitRate / 2 * count;
    };
    setChannels(params.channels);

    switch (plan.codec) {
    case CodecId::AmrNb:
        // The rate is not scaled by channels here, just divided: 12200 becomes 12. The sound is
        // mono at a fixed sample rate, whatever the plan or the source has.
        return {plan.codec, kAmrSampleRate, 1, plan.bitRate / 1000};
    case CodecId::Mp2:
        params.sampleRate = NearestOf(kBroadcastRates, params.sampleRate);
        if (params.channels == 1)
            params.bitRate = std::min(params.bitRate, kMostMonoMp2BitRate);
        break;
    case CodecId::Mp3:
        // The channels are settled first, since the least bit rate for SWF depends on them. The
        // encoder's own limits follow the container's.
        setChannels(std::min(params.channels, 2));
        FitMp3ToContainer(plan.container, params);
        LMp3EncoderStream::FitParams(params);
        break;
    case CodecId::Aac:
        LAacEncoderStream::FitParams(params);
        break;
    case CodecId::Ac3:
        setChannels(std::min(params.channels, kMostAc3Channels));
        params.sampleRate = NearestOf(kBroadcastRates, params.sampleRate);
        break;
    case CodecId::Vorbis:
        setChannels(2);
        break;
    default:
        break;
    }
    return params;
}

} // namespace tolvane
