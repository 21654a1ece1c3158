// Opens the encoders of libavcodec that an encode plan names, and adds their streams to the container.
#pragma once

#include "video/output/libav/encode_plan.h"
#include "video/output/movie_file_writer.h"

namespace tolvane {

class LLibavMuxer;

// `format` is what ChoosePictureFormat gave.
EncodedStream<LVideoEncoder> OpenPlannedVideo(const VideoEncodePlan& plan, const LVideoStreamFormat& format,
                                              LLibavMuxer& muxer);

// `params` are what ChooseSoundFormat gave. AAC, and MP3 or AMR where libavcodec lacks them, go to our own stages.
EncodedStream<LAudioEncoder> OpenPlannedAudio(const AudioEncodePlan& plan, AudioStreamParams params, double frameRate,
                                              LLibavMuxer& muxer);

} // namespace tolvane
