// MP3 files.
#pragma once

#include "audio/encoders/mp3_settings.h"
#include "audio/tags/id3_writer.h"
#include "audio/writers/sound_writer.h"

#include <string>

namespace tolvane {

// The writer takes two channels where it is asked for more. The first frame of the file tells players its exact
// length. Fields that are not all empty become an ID3v2 tag in front and an ID3v1 tag at the end. For MP3 frames
// without a file, see audio/encoders/mp3_encoder.h.
LSoundWriter CreateMp3FileWriter(const std::string& path, const Mp3EncoderSettings& settings, int sampleRate,
                                 int channels, const Id3TagFields& tags = {});

} // namespace tolvane
