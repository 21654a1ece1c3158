// Audacity projects of the ".aup" kind: an XML file, and a folder of block files beside it.
#pragma once

#include "audio/sources/sound_source.h"
#include "base/task_context.h"

#include <string>

namespace tolvane {

// Renders the tracks that are not muted into the audio store: one as mono, and each further one as the right side
// to what came before it. Panning is not applied. A cancel gives an unusable source.
LSoundSource ReadAudacityProject(LTaskContext& task, const std::string& path);

} // namespace tolvane
