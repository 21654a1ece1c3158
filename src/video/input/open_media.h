// The front door for video files: gives their sources, through our own MP4 reader or through FFmpeg.
// The video and the sound of a file share a time line and nothing else: each is read and sought by itself.
#pragma once

#include "audio/sources/sound_source.h"
#include "video/input/video_source.h"

#include <string>

namespace tolvane {

// The video has failed when the file has none that can be read; there is then no sound either.
struct MediaSources {
    LVideoSource video;
    LSoundSource audio;
    uint64_t channelLayout = 0; // FFmpeg's mask of the sound's loudspeakers; 0 when the file names none
};

// Which of the two readers is tried first.
enum class ReaderOrder { FFmpegFirst, OwnFirst };

// A protected file is reported through the task, and gives VideoError::Protected. So is a damaged one, which gives
// VideoError::Damaged: where FFmpeg cannot read the file, and our reader finds the index of its pictures or of its
// sound damaged. Other failures are silent.
MediaSources OpenMediaFile(LTaskContext& task, const std::string& path, ReaderOrder order = ReaderOrder::FFmpegFirst);

LVideoSource OpenVideoSource(LTaskContext& task, const std::string& path);

// `track` is the id or the position of a sound track; -1 takes the best.
LSoundSource OpenAudioSource(LTaskContext& task, const std::string& path, int track = -1);

// The duration of the file's best sound track in milliseconds; 0 when it is not known.
int64_t ProbeMediaFile(const std::string& path);

// Our own reader alone. A track that it has no decoder for gives VideoError::UnsupportedCodec plus the codec, and one
// whose index is damaged VideoError::Damaged, or a sound source that is corrupt.
LVideoSource OpenMp4VideoSource(const std::string& path);
LSoundSource OpenMp4AudioTrack(const std::string& path, int track = -1);

// FFmpeg alone.
LVideoSource OpenVideoSourceFromComponent(const std::string& path);
LSoundSource OpenComponentAudioReader(const std::string& path, int track = -1);

// The extension includes its dot.
bool IsNonMediaExtension(std::string_view extension);

// Opens a file for the preview, with a status to show meanwhile.
struct ConvertVideoTask {
    enum class Wanted { Video, Audio, Both };

    std::string path;
    Wanted wanted = Wanted::Both;
    MediaSources sources; // the result

    TaskResult Run(LTaskContext& task);
};

} // namespace tolvane
