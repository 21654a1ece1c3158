// Writing sound into the audio store, and reading it back.
#pragma once

#include "audio/sources/sound_source.h"
#include "audio/store/audio_store.h"
#include "audio/writers/sound_writer.h"
#include "base/task_context.h"

#include <optional>
#include <string>

namespace tolvane {

// Fills the three files of the id. The overview has two bytes, the peaks up and down, for each channel of every
// 256 frames.
LSoundWriter CreateAudioStoreWriter(int sampleRate, int channels, const LAudioFileId& id);

// Stores the source from its position on. It fails before it writes anything when the disk would get too full.
TaskResult ProcessAudioToNewId(LTaskContext& task, const LSoundSource& source, const LAudioFileId& id);

// Why ProcessAudioToNewId would refuse to store the source, in words: no id, or too little free space.
std::optional<std::string> FindStoreShortage(const LSoundSource& source, const LAudioFileId& id);

// Any ".aud" file with its ".audinfo" beside it.
LSoundSource OpenStoredAudioFile(const std::string& path);

// The source holds the id.
LSoundSource OpenStoredAudio(const LAudioFileId& id);

} // namespace tolvane
