// Turns the events of subtitle tracks into DVD sub-picture units as they fall due. An event without an image, such as
// a text, has nothing to show on a DVD.
#pragma once

#include "codec/media_packet.h"
#include "video/output/subtitle_track.h"

namespace tolvane {

class LSubtitleEncoder {
public:
    // The tracks outlive the encoder, and may get more events meanwhile.
    LSubtitleEncoder(SubtitleTracks& tracks, LSize picture) : m_tracks(tracks), m_picture(picture) {}

    size_t GetTrackCount() const { return m_tracks.size(); }

    // Codes the track's first event that is due at that time and not written yet. False when there is none.
    bool EncodeNext(size_t track, int64_t timeMs, LMediaPacket& packet);

private:
    SubtitleTracks& m_tracks;
    LSize m_picture;
};

} // namespace tolvane
