// From a file to sound that can be burned: opening it as a track, and encoding it as MP3.
#pragma once

#include "app/messages.h"
#include "audio/sources/sound_source.h"

namespace tolvane {

// folder/title.extension, or the first of title1, title2 ... that does not exist.
std::string MakeNumberedPath(const std::string& folder, const std::string& title, std::string_view extension);

// Opens the file as 44.1 kHz stereo within full scale. Asks and reports nothing.
TaskResult OpenTrackSource(LTaskContext& task, const std::string& path, LSoundSource& source);

// Encodes the file into `folder`, under a free name made of its own. Tells the user when there is no room.
TaskResult ConvertToMp3(Messages& messages, LTaskContext& task, const std::string& path, const std::string& folder,
                        std::string& mp3Path);

} // namespace tolvane
