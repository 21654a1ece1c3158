// Finds the writer for the output settings. The writers are the rows of a table in movie_writers.cpp.
#pragma once

#include "audio/writers/sound_writer.h"
#include "video/input/video_writer.h"
#include "video/output/dvd/vobu_table.h"
#include "video/output/subtitle_track.h"
#include "video/output/video_output_settings.h"

namespace tolvane {

struct MovieRequest {
    std::string path;
    LVideoOutputSettings settings;
    LVideoStreamFormat format;
    int sampleRate = 0;
    int channels = 0;
    VobuTable* vobuTable = nullptr;
    SubtitleTracks* subtitleTracks = nullptr;

    bool HasAudio() const { return sampleRate > 0 && channels > 0; }
};

// The two faces of one file; each states the format that it wants. Close the sound, then the video, which completes
// the file and tells whether all of it was written.
struct MovieWriters {
    LVideoWriter video;
    LSoundWriter sound; // empty when the file has no sound track
};

// The video has failed when the file cannot be written as asked, with its sound. That is reported through the task,
// except for a type that has no writer.
MovieWriters CreateMovieWriterForFormat(LTaskContext& task, MovieRequest request);

} // namespace tolvane
