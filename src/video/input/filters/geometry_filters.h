// Filters that scale, place and turn each frame. A failed source gives a failed one.
//
// Scaling steps that follow each other directly (AddScaleFilter, AddSquarePixelScaling, CreateFitFilter) merge into
// one, so a frame is scaled once, straight to its final size.
#pragma once

#include "video/input/video_source.h"

namespace tolvane {

enum class ScaleQuality { Smooth, Fast };

// Stretches to the size, which is rounded up to even for YUV. The stream keeps the label of its pixel aspect.
LVideoSource AddScaleFilter(const LVideoSource& source, int width, int height);

// Enlarges one side so that the picture has the display aspect, by default its own, in square pixels.
LVideoSource AddSquarePixelScaling(const LVideoSource& source, std::optional<LRational> displayAspect = {});

// Scales to the largest size of the same proportions inside the canvas, centred between black bars.
LVideoSource CreateFitFilter(const LVideoSource& source, int width, int height,
                             ScaleQuality quality = ScaleQuality::Smooth);

// Centres on the canvas without scaling: pads with black, or crops.
LVideoSource AddCenterPadFilter(const LVideoSource& source, int width, int height);

// Turns clockwise by a multiple of 90 degrees, then crops; an empty rectangle keeps all. The pixels count as square.
LVideoSource AddRotateFilter(const LVideoSource& source, int degrees, const LRectangle& crop = {});

// Shows a file's picture as it was meant: in square pixels and turned by the angle that the file states.
LVideoSource MakeUpright(const LVideoSource& source, int degrees);

// FitSizeKeepAspect, except that a side which misses the canvas by one pixel fills it.
LSize FitPictureSize(LSize picture, LSize canvas);

// The filter chain compares sizes alone, as a scale to the same size would change no pixel; kept as the test of aspect.
bool IsSameDisplayAspect(const LImageFormat& a, const LImageFormat& b);

// To 0 ... 359.
int NormalizeAngle(int degrees);

} // namespace tolvane
