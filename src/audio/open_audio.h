// Turns any audio file that the user adds into a sound source.
#pragma once

#include "audio/sources/sound_source.h"
#include "base/task_context.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>

namespace tolvane {

// The most sound that the caller can burn of one file, and what holds it ("a CD"), for the words of a refusal.
struct SoundRoom {
    int64_t longestMs = std::numeric_limits<int64_t>::max();
    std::string holder;
    // Where set, the words of the refusal of sound of that length, in place of those that name the holder. The length
    // is not known where a decoder stopped as it passed the room.
    std::function<std::string(std::optional<int64_t> lengthMs)> describeExcess;

    // Why sound of that length is refused, in words that follow the file's name.
    std::string DescribeExcess(std::optional<int64_t> lengthMs) const;
};

// Tries our own readers, then FFmpeg's, then the decoders that write a temporary file into `temporaryFolder` (the
// caches folder when that is empty or missing). Such a file goes with the last handle on the source.
// After a failure the handle holds the last source tried, whose state tells why: it is Corrupt only where the file
// was found damaged, a lossless one whose sound fails the checks of its format or ends before the length that it
// states, or a project that names such a file. Where the state alone says too little, its GetStateText says more.
// A file whose sound must be rendered before it can be read, an Audacity project, is refused before any of it is
// written where it states more than `room` takes; and a decoder that writes a temporary file stops as its sound passes
// the room. The state is then TooLong.
TaskResult OpenAudioForBurn(LSoundSource& source, const std::string& path, LTaskContext& task,
                            const std::string& temporaryFolder = {}, const SoundRoom& room = {});

// The last resort of OpenAudioForBurn, which the video layer supplies: the sound of a media file as a source that
// is read once from start to end and may be growing, or an unusable one. A stream index of -1 leaves the choice open.
using MediaSoundOpener = std::function<LSoundSource(LTaskContext& task, const std::string& path, int streamIndex)>;

// Call it at start-up, before any file is opened.
void SetMediaSoundOpener(MediaSoundOpener opener);

} // namespace tolvane
