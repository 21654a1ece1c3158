// The codecs that the program names. The values are stored in the settings and never change; they are not the
// numbers of the FFmpeg that is linked (see ToFFmpegCodec in codec/ffmpeg.h).
#pragma once

namespace tolvane {

enum class CodecId : int {
    None = 0,

    Mpeg1Video = 1,
    Mpeg2Video = 2,
    H263 = 5,
    RealVideo2 = 7,
    Mjpeg = 8,
    Mpeg4 = 13,
    RawVideo = 14,
    Wmv2 = 19,
    H263Plus = 20,
    Flv1 = 22,
    DvVideo = 25,
    HuffYuv = 26,
    H264 = 28,
    Theora = 31,
    Gif = 98,
    Amv = 108,
    Vp8 = 141,
    ProRes = 149,
    Vp9 = 169,
    Hevc = 0x48323635, // "H265"

    PcmS16Le = 65536,
    PcmS16Be = 65537,
    PcmU16Le = 65538,
    PcmU16Be = 65539,
    PcmS8 = 65540,
    PcmU8 = 65541,
    PcmS32Le = 65544,
    PcmS32Be = 65545,
    PcmDvd = 65555,
    PcmBluRay = 65560,
    AdpcmImaAmv = 69651,
    AmrNb = 73728,
    Mp2 = 86016,
    Mp3 = 86017,
    Aac = 86018,
    Ac3 = 86019,
    Vorbis = 86021,
    WmaV2 = 86024,

    DvdSubtitle = 94208,
    TextSubtitle = 94210,
    SsaSubtitle = 94212,
};

// Whether the linked libavcodec can encode it.
bool FFmpegFindEncoder(CodecId codec);

} // namespace tolvane
