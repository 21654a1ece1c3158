// MP3 files.
#pragma once

#include "audio/encoders/mp3_settings.h"
#include "audio/writers/sound_writer.h"

#include <string>

namespace tolvane {

// The writer takes two channels where it is asked for more. The first frame of the file tells players its exact
// length. For MP3 frames without a file, see audio/encoders/mp3_encoder.h.
LSoundWriter CreateMp3FileWriter(const std::string& path, const Mp3EncoderSettings& settings, int sampleRate,
                                 int channels);

} // namespace tolvane
