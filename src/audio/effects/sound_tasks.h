// Long operations on a whole source. They report failures through their result alone.
#pragma once

#include "audio/sources/sound_source.h"
#include "audio/writers/sound_writer.h"
#include "base/settings.h"
#include "base/task_context.h"

#include <vector>

namespace tolvane {

// In percent of full scale; 0 turns normalisation off.
inline constexpr Setting<int> kNormalizeLevelSetting{"Settings", "NormalizeLevel", 100};

// Normalising raises sound by this much at most: sound that would need more is nearly silent, and its dither or hiss
// would become noise at full scale.
inline constexpr double kLargestNormalizeGainDb = 24;

// Measures the peak and replaces the source by one, at frame 0, whose peak is `level` percent of full scale, or
// which is raised by the largest gain when that is less; `atLargestGain` then becomes true. The handle changes only
// when the result is Done.
TaskResult NormalizeSoundSource(LTaskContext& task, int level, LSoundSource& source, bool* atLargestGain = nullptr);

// Runs the checks that each source's file carries of its sound (CheckWholeFile), side by side on all the processors,
// with the progress of all of them together. Failed names the first source, in their order, whose check failed. A
// check that runs out of memory throws std::bad_alloc on the calling thread, as the caller's own would.
TaskResult CheckSoundFiles(LTaskContext& task, const std::vector<LSoundSource>& sources, size_t& failed);

// Writes the source from its position to its end, converted to the writer's format and limited to full scale, and
// closes the writer. Done means that all of it is in the output.
TaskResult WriteSoundToSink(LTaskContext& task, std::string_view title, LSoundSource source, LSoundWriter writer);

// The same from frame 0, for a source that may still be growing; the status shows the time read so far.
TaskResult CopySoundWithByteProgress(LTaskContext& task, std::string_view displayName, LSoundSource source,
                                     LSoundWriter writer);

} // namespace tolvane
