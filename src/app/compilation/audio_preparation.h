// From a file to sound that can be burned: opening it as a track, and encoding it as MP3.
#pragma once

#include "app/messages.h"
#include "audio/encoders/mp3_settings.h"
#include "audio/sources/sound_source.h"

namespace tolvane {

// folder/title.extension, or the first of title1, title2 ... that does not exist.
std::string MakeNumberedPath(const std::string& folder, const std::string& title, std::string_view extension);

// Opens the file as 44.1 kHz stereo within full scale, and tells how many channels the file has. Asks and reports
// nothing.
TaskResult OpenTrackSource(LTaskContext& task, const std::string& path, LSoundSource& source,
                           int* fileChannels = nullptr);

// The most room that an MP3 of that length takes with these settings: the bit rate, or the highest that a variable
// one may reach.
uint64_t EstimateMp3Bytes(const Mp3EncoderSettings& settings, int64_t durationMs);

// The user has been told when the MP3 cannot be stored: no other file would fare better, so the operation ends.
enum class ConversionResult { Done, Cancelled, BadInput, CannotStore };

// Encodes the file into `folder`, under a free name made of its own. Nothing is left of one that failed.
ConversionResult ConvertToMp3(Messages& messages, LTaskContext& task, const std::string& path,
                              const std::string& folder, std::string& mp3Path);

// Tells the user why an MP3 file could not be written.
void ShowMp3StorageError(Messages& messages, const std::string& path, int systemError);

} // namespace tolvane
