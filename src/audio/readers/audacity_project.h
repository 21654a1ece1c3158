// Audacity projects of the ".aup" kind: an XML file, and a folder of block files beside it.
#pragma once

#include "audio/open_audio.h"
#include "audio/sources/sound_source.h"
#include "base/task_context.h"

#include <string>

namespace tolvane {

// Renders the tracks that are not muted into the audio store: one as mono, and each further one as the right side
// to what came before it. Panning is not applied. A cancel gives an unusable source.
// Before any sample is written, the length that the project states is held to `room`, the store's folder to the room
// that the sound takes, and every recording that it names is opened as a file given on its own would be (its
// intermediates going to `temporaryFolder`), checked in full, and held to the frames that the project takes of it.
// A refused project leaves a source whose GetStateText says why; it is Corrupt where a file that it names is damaged.
LSoundSource ReadAudacityProject(LTaskContext& task, const std::string& path, const std::string& temporaryFolder = {},
                                 const SoundRoom& room = {});

} // namespace tolvane
