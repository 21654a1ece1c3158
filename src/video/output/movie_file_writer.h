// Writes one movie file through our own stages: frames and samples go to their encoders, and the packets of both,
// with those of the subtitles, to the multiplexer. It keeps its first failure.
#pragma once

#include "video/output/dvd/subtitle_encoder.h"
#include "video/output/movie_writers.h"
#include "video/output/own_muxers.h"

namespace tolvane {

template <class Encoder>
struct EncodedStream {
    std::unique_ptr<Encoder> encoder;
    int index = -1; // in the multiplexer; negative when there is no such stream
};

// The parts of one movie file, with their streams added.
struct MovieStages {
    explicit MovieStages(const std::string& path) : file(path) {}

    LMovieOutputFile file;
    std::unique_ptr<LMuxer> muxer;

    LVideoStreamFormat format;
    EncodedStream<LVideoEncoder> video;
    std::optional<LSubtitleEncoder> subtitles;

    AudioStreamParams audioParams;
    EncodedStream<LAudioEncoder> audio;

    bool startsAtZero = false; // both as in OwnMuxerFormat
    bool needsSound = false;
    int soundOverhangMs = 0; // by which the silence of a track that is needed outlasts the pictures
};

// Starts the multiplexer, and gives the faces of an LMovieFileWriter that drives the stages.
MovieWriters StartMovieFileWriter(std::unique_ptr<MovieStages> stages, bool withSoundFace);

// Opens an LMovieFileWriter with the streams of the request, and gives its two faces. The video has failed when any
// stream cannot be set up, or IsOwnMuxerOutput does not hold.
MovieWriters CreateMovieEncodePipeline(LTaskContext& task, const MovieRequest& request);

// The sound track that the settings make of the source's sound.
AudioStreamParams ChooseAudioStreamParams(const LVideoOutputSettings& settings, int sampleRate, int channels);

} // namespace tolvane
