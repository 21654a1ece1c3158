#include "audio/codec_notices.h"

#include "audio/encoders/mp3_encoder.h"
#include "codec/ffmpeg.h"

namespace tolvane {

// The AAC, AC-3 and AMR programs are made of FFmpeg, whose notice covers them.
LStringList GetCodecNotices()
{
    return {FFmpegNotice(), LMp3Encoder::Notice(),
            "This application uses the SoX Resampler library, under the LGPL version 2.1 or later.\r\n"
            "https://sourceforge.net/projects/soxr/",
            "This application uses libwavpack, under the three-clause BSD licence.\r\nhttps://www.wavpack.com"};
}

} // namespace tolvane
