/*
 * Translates the program's own codec numbers into those of FFmpeg through one table, and asks
 * libavcodec for an encoder by the translated number.
 */
#include "codec/codec_id.h"

#include "codec/ffmpeg.h"

namespace tolvane {
namespace {

// Pairs the two enumerations by name, because their numbers need not match: a cast in place of the
// lookup could pick another codec. Each CodecId but None has a row; one added without a row would
// be treated like None, with no error from the compiler.
constexpr struct {
    CodecId ours;
    AVCodecID ffmpeg;
} kCodecs[] = {
    {CodecId::Mpeg1Video, AV_CODEC_ID_MPEG1VIDEO},
    {CodecId::Mpeg2Video, AV_CODEC_ID_MPEG2VIDEO},
    {CodecId::H263, AV_CODEC_ID_H263},
    {CodecId::RealVideo2, AV_CODEC_ID_RV20},
    {CodecId::Mjpeg, AV_CODEC_ID_MJPEG},
    {CodecId::Mpeg4, AV_CODEC_ID_MPEG4},
    {CodecId::RawVideo, AV_CODEC_ID_RAWVIDEO},
    {CodecId::Wmv2, AV_CODEC_ID_WMV2},
    {CodecId::H263Plus, AV_CODEC_ID_H263P},
    {CodecId::Flv1, AV_CODEC_ID_FLV1},
    {CodecId::DvVideo, AV_CODEC_ID_DVVIDEO},
    {CodecId::HuffYuv, AV_CODEC_ID_HUFFYUV},
    {CodecId::H264, AV_CODEC_ID_H264},
    {CodecId::Theora, AV_CODEC_ID_THEORA},
    {CodecId::Gif, AV_CODEC_ID_GIF},
    {CodecId::Amv, AV_CODEC_ID_AMV},
    {CodecId::Vp8, AV_CODEC_ID_VP8},
    {CodecId::ProRes, AV_CODEC_ID_PRORES},
    {CodecId::Vp9, AV_CODEC_ID_VP9},
    {CodecId::Hevc, AV_CODEC_ID_HEVC},
    {CodecId::PcmS16Le, AV_CODEC_ID_PCM_S16LE},
    {CodecId::PcmS16Be, AV_CODEC_ID_PCM_S16BE},
    {CodecId::PcmU16Le, AV_CODEC_ID_PCM_U16LE},
    {CodecId::PcmU16Be, AV_CODEC_ID_PCM_U16BE},
    {CodecId::PcmS8, AV_CODEC_ID_PCM_S8},
    {CodecId::PcmU8, AV_CODEC_ID_PCM_U8},
    {CodecId::PcmS32Le, AV_CODEC_ID_PCM_S32LE},
    {CodecId::PcmS32Be, AV_CODEC_ID_PCM_S32BE},
    {CodecId::PcmDvd, AV_CODEC_ID_PCM_DVD},
    {CodecId::PcmBluRay, AV_CODEC_ID_PCM_BLURAY},
    {CodecId::AdpcmImaAmv, AV_CODEC_ID_ADPCM_IMA_AMV},
    {CodecId::AmrNb, AV_CODEC_ID_AMR_NB},
    {CodecId::Mp2, AV_CODEC_ID_MP2},
    {CodecId::Mp3, AV_CODEC_ID_MP3},
    {CodecId::Aac, AV_CODEC_ID_AAC},
    {CodecId::Ac3, AV_CODEC_ID_AC3},
    {CodecId::Vorbis, AV_CODEC_ID_VORBIS},
    {CodecId::WmaV2, AV_CODEC_ID_WMAV2},
    {CodecId::DvdSubtitle, AV_CODEC_ID_DVD_SUBTITLE},
    {CodecId::TextSubtitle, AV_CODEC_ID_TEXT},
    {CodecId::SsaSubtitle, AV_CODEC_ID_ASS},
};

} // namespace

// The first row that matches wins, so a codec should appear once; otherwise the order of the rows
// does not matter.
AVCodecID ToFFmpegCodec(CodecId codec)
{
    for (const auto& row : kCodecs) {
        if (row.ours == codec)
            return row.ffmpeg;
    }
    // Reached for None and for any number without a row, such as an unknown one cast from a stored
    // setting.
    return AV_CODEC_ID_NONE;
}

bool FFmpegFindEncoder(CodecId codec)
{
    // A codec without a row gets here as AV_CODEC_ID_NONE, for which no encoder is found, so the
    // answer is false. The encoder is only looked up, not opened: true does not promise that it
    // accepts particular settings.
    return avcodec_find_encoder(ToFFmpegCodec(codec)) != nullptr;
}

} // namespace tolvane
