// Writes one movie file through our own stages: frames and samples go to their encoders, and the packets of both,
// with those of the subtitles, to the multiplexer. It keeps its first failure.
#pragma once

#include "video/output/movie_writers.h"
#include "video/output/own_muxers.h"

namespace tolvane {

// Opens an LMovieFileWriter with the streams of the request, and gives its two faces. The video has failed when any
// stream cannot be set up, or IsOwnMuxerOutput does not hold.
MovieWriters CreateMovieEncodePipeline(LTaskContext& task, const MovieRequest& request);

// The sound track that the settings make of the source's sound.
AudioStreamParams ChooseAudioStreamParams(const LVideoOutputSettings& settings, int sampleRate, int channels);

} // namespace tolvane
