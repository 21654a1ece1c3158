// Turns any audio file that the user adds into a sound source.
#pragma once

#include "audio/sources/sound_source.h"
#include "base/task_context.h"

#include <functional>
#include <string>

namespace tolvane {

// Tries our own readers, then FFmpeg's, then the decoders that write a temporary file into `temporaryFolder` (the
// caches folder when that is empty or missing). Such a file goes with the last handle on the source.
// After a failure the handle holds the last source tried, whose state tells why: it is Corrupt only where the file
// was found damaged, a lossless one whose sound fails the checks of its format or ends before the length that it
// states, or a project that names such a file. Where the state alone says too little, its GetStateText says more.
TaskResult OpenAudioForBurn(LSoundSource& source, const std::string& path, LTaskContext& task,
                            const std::string& temporaryFolder = {});

// The last resort of OpenAudioForBurn, which the video layer supplies: the sound of a media file as a source that
// is read once from start to end and may be growing, or an unusable one. A stream index of -1 leaves the choice open.
using MediaSoundOpener = std::function<LSoundSource(LTaskContext& task, const std::string& path, int streamIndex)>;

// Call it at start-up, before any file is opened.
void SetMediaSoundOpener(MediaSoundOpener opener);

} // namespace tolvane
