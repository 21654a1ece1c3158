// Reads a video file through once, without decoding, for its true duration and the place of every frame.
#pragma once

#include "base/task_context.h"

#include <string>
#include <vector>

namespace tolvane {

struct VideoIndex {
    // Times are in the stream's time base; they start near 0 and run on across jumps in the file.
    struct Entry {
        int64_t time = 0;             // of decoding, or of presentation where the file has none
        int64_t presentationTime = 0; // may be kNoPacketTime
        int64_t position = -1;        // in the file
        bool isKeyFrame = false;
    };

    int64_t durationMs = 0;

    // From the first key frame on, in file order; then, without a position, the frames shown after the last decoding.
    std::vector<Entry> entries;

    void Clear() { *this = {}; }
};

TaskResult IndexVideoFile(LTaskContext& task, const std::string& path, VideoIndex& index);

} // namespace tolvane
