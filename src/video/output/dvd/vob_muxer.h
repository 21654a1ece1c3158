// Writes a DVD-Video program stream from MPEG-2 pictures, AC-3 frames and sub-picture units.
//
// Each key picture opens a VOBU, whose NAV pack is complete enough for the file to play; the DVD author adds the cells
// and the search pointers afterwards. A long stream goes on in further part files beside the first, named by the
// settings' mask.
#pragma once

#include "video/output/movie_output_file.h"
#include "video/output/stages.h"
#include "video/output/video_output_settings.h"

namespace tolvane {

class LVobMuxer final : public LMuxer {
public:
    // The file is open, and outlives the multiplexer. Finish closes it.
    LVobMuxer(LMovieOutputFile& file, const LVideoOutputSettings& settings);
    ~LVobMuxer() override;

    int AddVideoStream(const LVideoStreamFormat&) override { return kDiscVideoStream; }
    int AddAudioStream(const AudioStreamParams&) override { return kDiscAudioStream; }
    bool Start() override;

    // A sub-picture needs no times: it is shown with the latest picture.
    bool WritePacket(const LMediaPacket& packet, int stream) override;
    bool Finish() override;
};

} // namespace tolvane
