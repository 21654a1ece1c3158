// What DVD, Blu-ray and DV prescribe for the size, the shape, the colours and the rate of their pictures.
#pragma once

#include "video/input/video_source.h"
#include "video/output/video_output_settings.h"

namespace tolvane {

struct PictureRules {
    LSize shown; // in square pixels
    LSize stored;
    LSize canvas; // where the stored picture stands centred between bars; empty when it is the stored size
    LRational displayAspect;
    double frameRate = 0;
    int64_t shortestLengthMs = 0;
    bool interlaced = false; // the settings ask for fields, which a source of that rate keeps
};

PictureRules GetDvdPictureRules(const VobOutputSettings& settings);

// Empty for a container that takes any picture.
std::optional<PictureRules> FindPictureRules(const LVideoOutputSettings& settings, double sourceRate);

// Fits the pictures between bars, in one scaling, as planar YUV 4:2:0. Pictures that fit already are not touched.
LVideoSource FitPictures(const LVideoSource& source, const PictureRules& rules);

// Whether the frames are to keep both of their fields, as they were taken: the settings ask for fields and the source
// has them at the disc's own rate, which needs no frame made of two.
bool KeepsFields(const LVideoSource& source, const PictureRules& rules);

// Brings the frames to the rate, and holds the last one where the source is too short. The delay moves every frame
// later.
LVideoSource FitFrameRate(const LVideoSource& source, const PictureRules& rules, int64_t delayMs = 0);

// A source may start between two of the disc's frames: by this much later its picture and its sound both have to come
// for the first frame to fall on one of them, from 0 to a frame. The source needs a look-ahead.
int64_t FindDelayOntoFrames(LTaskContext& task, const LVideoSource& source, const PictureRules& rules);

} // namespace tolvane
