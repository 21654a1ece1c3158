// From a file to sound that can be burned: opening it as a track, and encoding it as MP3.
#pragma once

#include "app/messages.h"
#include "audio/encoders/mp3_settings.h"
#include "audio/open_audio.h"
#include "audio/sources/sound_source.h"
#include "audio/tags/id3_writer.h"
#include "burn/media_type.h"

#include <optional>
#include <set>
#include <string>

namespace tolvane {

// folder/title.extension, or the first of title1, title2 ... that does not exist and is not taken.
std::string MakeNumberedPath(const std::string& folder, const std::string& title, std::string_view extension,
                             const std::set<std::string>& taken = {});

// Opens the file as 44.1 kHz stereo within full scale, and tells how many channels the file has. Asks and reports
// nothing.
TaskResult OpenTrackSource(LTaskContext& task, const std::string& path, LSoundSource& source,
                           int* fileChannels = nullptr, const SoundRoom& room = {});

// After opening or reading failed: the file is a lossless one whose sound fails the checks of its format, or ends
// before the length that it states.
bool IsFoundDamaged(const LSoundSource& source);

// Runs the checks that the source's file carries of its sound in full, as a part of the task that shows no progress
// of its own. Failed leaves the source IsFoundDamaged, or tells why otherwise.
TaskResult CheckTrackSource(LTaskContext& task, const LSoundSource& source);

// The most room that an MP3 of that length takes with these settings: the bit rate, or the highest that a variable
// one may reach.
uint64_t EstimateMp3Bytes(const Mp3EncoderSettings& settings, int64_t durationMs);

// What is left for sound encoded with these settings of the most that a disc of the class holds, beside the bytes
// already taken, at the lowest bit rate that the settings may give: sound that must be decoded or rendered before it
// is encoded is held to it.
SoundRoom RoomOnMp3Disc(MediaClass discClass, const Mp3EncoderSettings& settings, uint64_t bytesTaken = 0);

// Why sound that is longer than the room, by what it states, is not to be encoded: before any of it is.
std::optional<std::string> FindExcess(const LSoundSource& source, const SoundRoom& room);

// The user has been told when the MP3 cannot be stored: no other file would fare better, so the operation ends.
// BadInput is a file that cannot be decoded, Damaged one whose own checks fail.
enum class ConversionResult { Done, Cancelled, BadInput, Damaged, CannotStore };

// Encodes the file into `folder`, under a free name made of its own. Nothing is left of one that failed. `lostMs`
// takes what the damage of a lossy file cost its sound; `why` what the file's reader said of one that it refused.
ConversionResult ConvertToMp3(Messages& messages, LTaskContext& task, const std::string& path,
                              const std::string& folder, std::string& mp3Path, int64_t* lostMs = nullptr,
                              std::string* why = nullptr, const SoundRoom& room = {});

// Why an MP3 file cannot be made, found where no question may be asked, and told to the user later.
struct Mp3Problem {
    enum class Kind { None, NoFolder, NoRoom, CannotWrite } kind = Kind::None;
    std::string path; // the folder, or the file that could not be written
    int systemError = 0;
};

// Whether the folder has room for the source as MP3, beyond the bytes already spoken for by others being made.
Mp3Problem FindRoomForMp3(const LSoundSource& source, const std::string& folder, const Mp3EncoderSettings& settings,
                          uint64_t bytesSpoken = 0);

// Checks the source and encodes it from its start into the file, which is removed again when the encoding does not
// finish. The file carries the tags, unless they are all empty. `lostMs` takes what the damage of a lossy file cost the
// sound that was read.
Mp3Problem EncodeMp3(LTaskContext& task, const LSoundSource& source, const std::string& path,
                     const Mp3EncoderSettings& settings, TaskResult& result, const Id3TagFields& tags = {},
                     int64_t* lostMs = nullptr);

// The file's own tags, for its MP3; the title is the file's title where the file names none.
Id3TagFields ReadId3TagFields(const std::string& path);

void ShowMp3Problem(Messages& messages, const Mp3Problem& problem);
// `damaged` where the source IsFoundDamaged.
ConversionResult GetConversionResult(TaskResult result, const Mp3Problem& problem, bool damaged);

// The encoder uses one processor: files are encoded side by side on all but one, which is left for the window.
size_t GetMp3EncoderThreadCount();

// Tells the user why an MP3 file could not be written.
void ShowMp3StorageError(Messages& messages, const std::string& path, int systemError);

} // namespace tolvane
