/*
 * Matches the output settings to a multiplexer and the encoders that feed it. FindOwnMuxerFormat
 * takes the codec parameters from the settings and shows both to the table's predicates in turn.
 * The row that it returns carries the functions that build the stages for those settings. A
 * predicate only compares types and codecs, while the encoders are opened later, so a row that
 * matches can still give a null encoder. What a row's functions build has to agree with what its
 * predicate accepts. The table is constant, and no state is kept between calls.
 */
#include "video/output/own_muxers.h"

#include "video/output/avi/avi_muxer.h"
#include "video/output/bluray/lpcm_packer.h"
#include "video/output/bluray/m2ts_muxer.h"
#include "video/output/dvd/vob_muxer.h"
#include "video/output/encoders/background_video_encoder.h"
#include "video/output/encoders/dvd_video_encoder.h"
#include "video/output/encoders/h26x_encoder.h"
#include "video/output/encoders/libav_audio_encoder.h"
#include "video/output/encoders/mp3_encoder_stream.h"
#include "video/output/encoders/mpeg2_video_encoder.h"
#include "video/output/encoders/program_encoder_stream.h"
#include "video/output/iso/iso_media_muxer.h"
#include "video/output/libav/libav_muxer.h"

namespace tolvane {
namespace {

// Each instance is a plain function of the type that createMuxer points to, so a multiplexer made
// from a file and the settings needs no function of its own in the table.
template <class Muxer>
std::unique_ptr<LMuxer> CreateMuxer(LMovieOutputFile& file, const LVideoOutputSettings& settings)
{
    return std::make_unique<Muxer>(file, settings);
}

// Where a title is encoded twice, the first pass is there for the encoder's log alone: its packets go nowhere, and its
// file stays empty.
class LFirstPassMuxer final : public LMuxer {
public:
    // The file is only referred to, so it must outlive this object.
    explicit LFirstPassMuxer(LMovieOutputFile& file) : m_file(file) {}

    // Nothing is recorded about the streams; the fixed disc indices are given so that callers can
    // treat this like a real multiplexer.
    int AddVideoStream(const LVideoStreamFormat&) override { return kDiscVideoStream; }
    int AddAudioStream(const AudioStreamParams&) override { return kDiscAudioStream; }
    bool Start() override { return m_file.IsOpen(); }
    // Keeps the rule of LMuxer that an empty packet gives false, and drops the rest.
    bool WritePacket(const LMediaPacket& packet, int /*stream*/) override { return !packet.data.empty(); }
    bool Finish() override { return m_file.Close(); }

private:
    LMovieOutputFile& m_file;
};

std::unique_ptr<LMuxer> CreateVobMuxer(LMovieOutputFile& file, const LVideoOutputSettings& settings)
{
    // A null pass log means a single pass, which writes a real file just as the second pass does.
    if (settings.vob.passLog && !settings.vob.passLog->secondPass)
        return std::make_unique<LFirstPassMuxer>(file);
    return std::make_unique<LVobMuxer>(file, settings);
}

// Null when it does not open.
template <class Encoder, class... Args>
std::unique_ptr<Encoder> OpenEncoder(const Args&... arguments)
{
    auto encoder = std::make_unique<Encoder>();
    // An encoder that fails to open is destroyed here, so callers need only test for null.
    return encoder->Open(arguments...) ? std::move(encoder) : nullptr;
}

std::unique_ptr<LVideoEncoder> CreateH26xEncoder(const LVideoOutputSettings& settings, const LVideoStreamFormat& format)
{
    return OpenEncoder<LH26xEncoder>(settings, format);
}

std::unique_ptr<LVideoEncoder> CreateBluRayVideoEncoder(const LVideoOutputSettings& settings,
                                                        const LVideoStreamFormat& format)
{
    auto encoder = CreateH26xEncoder(settings, format);
    // The encoder is already open when it is wrapped, so a failure to open shows up here as null
    // and not later in the background. The wrapper takes ownership of it.
    return encoder ? std::make_unique<BackgroundVideoEncoder>(std::move(encoder)) : nullptr;
}

// A title encoded twice keeps trellis throughout, since the second pass plans each picture by the first.
std::unique_ptr<LVideoEncoder> CreateDvdVideoEncoder(const LVideoOutputSettings& settings,
                                                     const LVideoStreamFormat& format)
{
    const Mpeg2EncoderOptions options{.averageBitRate = settings.vob.averageBitRate,
                                      .maxBitRate = GetDvdVideoMaxBitRate(settings.vob),
                                      .interlaced = settings.vob.interlaced,
                                      .passLog = settings.vob.passLog,
                                      .chapterStarts = settings.chapterStarts};
    std::unique_ptr<LVideoEncoder> encoder;
    // Both passes carry a log and so get the same encoder class; a single pass gets
    // LDvdVideoEncoder.
    if (options.passLog)
        encoder = OpenEncoder<LMpeg2VideoEncoder>(format, options);
    else
        encoder = OpenEncoder<LDvdVideoEncoder>(format, options);
    return encoder ? std::make_unique<BackgroundVideoEncoder>(std::move(encoder)) : nullptr;
}

std::unique_ptr<LVideoEncoder> CreatePlainStreamVideoEncoder(const LVideoOutputSettings& settings,
                                                             const LVideoStreamFormat& format)
{
    // The result is divided by 1000 for the MPEG-2 options, so 8,000,000 becomes 8000.
    const int64_t bitRate = ChooseH26xBitRate(settings.m2ts.rateControl, format.image.GetSize(), format.frameRate);
    return OpenEncoder<LMpeg2VideoEncoder>(format,
                                           Mpeg2EncoderOptions{int(bitRate / 1000), kDvdMaxVideoBitRate, false});
}

std::unique_ptr<LVideoEncoder> CreateMovVideoEncoder(const LVideoOutputSettings& settings,
                                                     const LVideoStreamFormat& format)
{
    // The row for MOV accepts MPEG-4 as well as H.264 and HEVC, so the choice between encoders is
    // made here.
    if (settings.videoCodec == CodecId::Mpeg4)
        return OpenEncoder<LLibavVideoEncoder>(format, true);
    return CreateH26xEncoder(settings, format);
}

std::unique_ptr<LAudioEncoder> CreateAviAudioEncoder(AudioStreamParams& params)
{
    // Fitting changes the caller's parameters and must come before the encoder is made from them.
    // The caller can then describe the stream as it is really encoded.
    LMp3EncoderStream::FitParams(params);
    // Only AVI passes the stored MP3 settings; the MP4 and MOV path makes its encoder from the
    // parameters alone.
    return std::make_unique<LMp3EncoderStream>(params, ReadMp3EncoderSettings());
}

std::unique_ptr<LAudioEncoder> CreateMp3OrAacEncoder(AudioStreamParams& params)
{
    if (params.codec == CodecId::Mp3) {
        LMp3EncoderStream::FitParams(params);
        return std::make_unique<LMp3EncoderStream>(params);
    }
    // Any codec but MP3 becomes AAC, and the caller sees the change. The codec is set before
    // FitParams, which is given the same parameters.
    params.codec = CodecId::Aac;
    LAacEncoderStream::FitParams(params);
    return std::make_unique<LAacEncoderStream>(params);
}

std::unique_ptr<LAudioEncoder> CreateAc3Encoder(AudioStreamParams& params)
{
    // Leaves the parameters as they are, so a rate that AC-3 does not take has to be replaced
    // before this call.
    return OpenEncoder<LAc3Encoder>(params.sampleRate, params.channels, params.bitRate);
}

// The settings of transport streams are made for LPCM: they name no bit rate, and a sample rate that AC-3 lacks.
std::unique_ptr<LAudioEncoder> CreatePlainStreamAudioEncoder(AudioStreamParams& params)
{
    // Written into the caller's parameters, so the sound has to be supplied at 48 kHz whatever
    // rate the settings gave. The bit rate is in kbit/s.
    params.sampleRate = 48000;
    params.bitRate = 192;
    return CreateAc3Encoder(params);
}

std::unique_ptr<LAudioEncoder> CreateLpcmPacker(AudioStreamParams& params)
{
    return std::make_unique<LBluRayLpcmPacker>(params.sampleRate, params.channels);
}

bool IsBluRayClip(const LVideoOutputSettings& settings, const VideoCodecParams& params)
{
    // The bdav flag divides M2TS output between this row and the plain transport stream. The
    // codecs must match too, so a BDAV file with AC-3 sound fits neither.
    return settings.type == ContainerType::M2ts && settings.m2ts.bdav && params.videoCodec == CodecId::H264 &&
           params.audioCodec == CodecId::PcmBluRay;
}

bool IsPlainTransportStream(const LVideoOutputSettings& settings, const VideoCodecParams& params)
{
    return settings.type == ContainerType::M2ts && !settings.m2ts.bdav && params.videoCodec == CodecId::Mpeg2Video &&
           params.audioCodec == CodecId::Ac3;
}

bool IsDvdTitle(const LVideoOutputSettings& settings, const VideoCodecParams& params)
{
    // The sound codec is not looked at; the row encodes AC-3 in any case.
    return settings.type == ContainerType::Vob && params.videoCodec == CodecId::Mpeg2Video;
}

bool IsH264Avi(const LVideoOutputSettings& settings, const VideoCodecParams& params)
{
    return settings.type == ContainerType::Avi && params.videoCodec == CodecId::H264;
}

bool IsH26xVideo(const VideoCodecParams& params)
{
    return params.videoCodec == CodecId::H264 || params.videoCodec == CodecId::Hevc;
}

bool IsMp3OrAac(const VideoCodecParams& params)
{
    return params.audioCodec == CodecId::Mp3 || params.audioCodec == CodecId::Aac;
}

bool IsMp4WithH26xAndMp3Aac(const LVideoOutputSettings& settings, const VideoCodecParams& params)
{
    return settings.type == ContainerType::Mp4 && IsH26xVideo(params) && IsMp3OrAac(params);
}

bool IsMovWithH26xOrMpeg4AndMp3Aac(const LVideoOutputSettings& settings, const VideoCodecParams& params)
{
    // MPEG-4 video with sound other than MP3 or AAC matches no row at all, since the last one
    // takes H.264 and HEVC only.
    return settings.type == ContainerType::Mov && (IsH26xVideo(params) || params.videoCodec == CodecId::Mpeg4) &&
           IsMp3OrAac(params);
}

bool IsH26xInLibavContainer(const LVideoOutputSettings& settings, const VideoCodecParams& params)
{
    using enum ContainerType;
    const ContainerType type = settings.type;
    // Overlaps the MP4 and MOV rows on purpose of order: it is asked after them, and of those two
    // types gets only what they turned down.
    return IsH26xVideo(params) && (type == Mp4 || type == M4v || type == Mov || type == Flv || type == Matroska);
}

// The order matters, as the first match wins. H.264 with AAC in MP4 satisfies both the LMp4Muxer
// row and the last one, and goes to LMp4Muxer because that row stands earlier. H.264 in Matroska
// is matched by the last row alone. Flags that a row does not name are false.
constexpr OwnMuxerFormat kFormats[] = {
    {.applies = IsBluRayClip,
     .createMuxer = CreateMuxer<LM2tsMuxer>,
     .createVideoEncoder = CreateBluRayVideoEncoder,
     .createAudioEncoder = CreateLpcmPacker,
     .needsSound = true},
    {.applies = IsPlainTransportStream,
     .createMuxer = CreateMuxer<LM2tsMuxer>,
     .createVideoEncoder = CreatePlainStreamVideoEncoder,
     .createAudioEncoder = CreatePlainStreamAudioEncoder,
     .needsSound = true},
    {.applies = IsDvdTitle,
     .createMuxer = CreateVobMuxer,
     .createVideoEncoder = CreateDvdVideoEncoder,
     .createAudioEncoder = CreateAc3Encoder,
     .hasSubpictures = true},
    {.applies = IsH264Avi,
     .createMuxer = CreateMuxer<LAviMuxer>,
     .createVideoEncoder = CreateH26xEncoder,
     .createAudioEncoder = CreateAviAudioEncoder,
     .startsAtZero = true},
    {.applies = IsMp4WithH26xAndMp3Aac,
     .createMuxer = CreateMuxer<LMp4Muxer>,
     .createVideoEncoder = CreateH26xEncoder,
     .createAudioEncoder = CreateMp3OrAacEncoder,
     .startsAtZero = true},
    {.applies = IsMovWithH26xOrMpeg4AndMp3Aac,
     .createMuxer = CreateMuxer<LMovMuxer>,
     .createVideoEncoder = CreateMovVideoEncoder,
     .createAudioEncoder = CreateMp3OrAacEncoder,
     .startsAtZero = true},
    {.applies = IsH26xInLibavContainer,
     .createMuxer = CreateMuxer<LLibavMuxer>,
     .createVideoEncoder = CreateH26xEncoder,
     .createAudioEncoder = CreateMp3OrAacEncoder,
     .startsAtZero = true},
};

} // namespace

const OwnMuxerFormat* FindOwnMuxerFormat(const LVideoOutputSettings& settings)
{
    // Settings without codec parameters match no row and give null, which makes IsOwnMuxerOutput
    // false. A row that is found stays valid for the whole run, as it lies in the constant table.
    const std::optional<VideoCodecParams> params = settings.GetCodecParams();
    for (const OwnMuxerFormat& format : kFormats) {
        if (params && format.applies(settings, *params))
            return &format;
    }
    return nullptr;
}

} // namespace tolvane
