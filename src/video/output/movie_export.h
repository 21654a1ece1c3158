// Prepares a title for TranscodeVideo:
//
//     TranscodeParams job;
//     job.source = video;
//     job.audio = sound;
//     job.waitForFrames = job.stopAudioAtVideoEnd = true;
//     if (!ExportMovieWithAudio(task, job, path, settings))
//         return TaskResult::Failed;
//     return TranscodeVideo(task, job, "Encoding...");
#pragma once

#include "video/output/movie_writers.h"
#include "video/output/transcode.h"

namespace tolvane {

struct ExportOptions {
    // Both must last until the writers are closed.
    VobuTable* vobuTable = nullptr;           // filled only where FFmpeg writes the VOB, not by LVobMuxer
    SubtitleTracks* subtitleTracks = nullptr; // events may be added while the title is encoded
    bool allowVariableFrameRate = false;
    int channelLayoutIndex = -1; // of the sound; -1 takes the usual one for its channel count
};

// The user's resize and change of rate.
LVideoSource ApplyVideoEditSettings(const LVideoSource& source, const VideoEditSettings& edit);

// Creates the job's writers, and adapts its video and its sound to them. Pictures for discs are fitted between bars
// and brought to the disc's rate: for DVD the standard's, for Blu-ray the edit block's if that changes the rate, else
// the source's, either moved to a rate that Blu-ray has.
bool ExportMovieWithAudio(LTaskContext& task, TranscodeParams& job, const std::string& path,
                          const LVideoOutputSettings& settings, const ExportOptions& options = {});

// The same without touching the job's sound. A rate or a channel count of 0 asks for no sound track.
bool ExportMovie(LTaskContext& task, TranscodeParams& job, int sampleRate, int channels, const std::string& path,
                 const LVideoOutputSettings& settings, const ExportOptions& options = {});

} // namespace tolvane
