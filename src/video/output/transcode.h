// The pump that moves one title from its sources into its writers.
#pragma once

#include "audio/sources/sound_source.h"
#include "audio/writers/sound_writer.h"
#include "video/input/video_source.h"
#include "video/input/video_writer.h"

namespace tolvane {

struct TranscodeParams {
    LVideoSource source;
    LSoundSource audio; // may be empty
    LVideoWriter writer;
    LSoundWriter soundWriter;

    int64_t limitMs = 0; // above 0, the title ends with the first frame at or after it
    bool stopAudioAtVideoEnd = false;
    bool waitForFrames = false;   // otherwise the video ends only when no frame has come for a long time
    bool repeatLastFrame = false; // once, 45 ms later

    // The outcome.
    bool droppedFrame = false; // its time did not advance
    bool writerFailed = false;
    bool outOfMemory = false;
    int64_t position = 0; // the time of the last frame that was written
    // What damage to the files cost the title, where it went on over it. Sound that is lost from some point on fails
    // the title, as pictures do.
    int64_t lostPictureMs = 0;
    int64_t lostSoundMs = 0;
};

// Closes the writers and releases all four handles. Done means that the whole file is written. Errors are not reported
// to the task: that is left to the caller.
TaskResult TranscodeVideo(LTaskContext& task, TranscodeParams& params, std::string_view statusText = {},
                          bool positionOnLine0 = false);

// Shows the position as status line 1 or 0 and, unless the total is 0, as the progress, which it returns.
double ShowVideoPosition(LTaskContext& task, int64_t positionMs, int64_t totalMs, bool onLine0 = false);

} // namespace tolvane
