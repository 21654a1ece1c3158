// The containers that LMovieFileWriter can write, each with its multiplexer and its encoders: the rows of a table in
// own_muxers.cpp.
#pragma once

#include "video/output/movie_output_file.h"
#include "video/output/stages.h"
#include "video/output/video_output_settings.h"

namespace tolvane {

// The functions that create give null on failure.
struct OwnMuxerFormat {
    bool (*applies)(const LVideoOutputSettings& settings, const VideoCodecParams& params);
    std::unique_ptr<LMuxer> (*createMuxer)(LMovieOutputFile& file, const LVideoOutputSettings& settings);
    // The format has even sides and is planar YUV 4:2:0.
    std::unique_ptr<LVideoEncoder> (*createVideoEncoder)(const LVideoOutputSettings& settings,
                                                         const LVideoStreamFormat& format);
    // May change the parameters to what the encoder takes.
    std::unique_ptr<LAudioEncoder> (*createAudioEncoder)(AudioStreamParams& params);

    bool startsAtZero = false;   // a first frame that is late is also shown from time 0
    bool hasSubpictures = false; // takes the subtitle tracks
    bool needsSound = false;     // declares a sound track, so silence stands in for what the source lacks
};

// The first that applies, or null.
const OwnMuxerFormat* FindOwnMuxerFormat(const LVideoOutputSettings& settings);

inline bool IsOwnMuxerOutput(const LVideoOutputSettings& settings)
{
    return FindOwnMuxerFormat(settings) != nullptr;
}

} // namespace tolvane
