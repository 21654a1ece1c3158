// Plays the clips of a title back to back, as one video source and one sound source.
#pragma once

#include "video/input/open_media.h"

#include <functional>
#include <vector>

namespace tolvane {

// A file, or sources that are open already.
struct LClipSequenceItem {
    explicit LClipSequenceItem(std::string file) : path(std::move(file)) {}
    LClipSequenceItem(const LVideoSource& video, const LSoundSource& audio) : sources{video, audio} {}

    std::string path;
    MediaSources sources;
};

// Called once for each clip, in order, with its start on the title's time line, before its first frame is delivered.
using ClipStartObserver = std::function<void(int64_t startMs)>;

// Takes the place of the squaring of each clip's pixels. It gives all clips pixels of one shape; where it also gives
// them one size, the sequence scales nothing.
using ClipFitter = std::function<LVideoSource(const LVideoSource& clip)>;

// The video has the size of the largest clip, in square pixels. It fails when a clip cannot be opened or decoded,
// and when the task is cancelled here. Each clip's sound is cut, or padded with silence, to the length of its video.
//
// Both sources are pulled by one thread, and neither can seek. Where a clip ends is certain only when its video has
// run out, so the sound grows: it never reaches beyond the clip whose frames are being pulled.
MediaSources CreateClipSequence(LTaskContext& task, std::vector<LClipSequenceItem> items, int sampleRate, int channels,
                                ClipStartObserver observer = {}, ClipFitter fit = {});

// What damage to a clip's file cost it where the title went on over it, as far as the clip was read; and whether its
// sound was lost from some point on, which fails the title's sound.
struct ClipLoss {
    int64_t pictureMs = 0;
    int64_t soundMs = 0;
    bool soundCutShort = false;
};

// Of the sources that CreateClipSequence made, once they are no longer read: one for each clip that started.
std::vector<ClipLoss> GetClipLosses(const MediaSources& title);

} // namespace tolvane
