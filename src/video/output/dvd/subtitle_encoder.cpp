/*
 * Hands out one sub-picture unit a call, from the first due event that yields one.
 */
#include "video/output/dvd/subtitle_encoder.h"

#include "video/output/dvd/subpicture.h"

namespace tolvane {

bool LSubtitleEncoder::EncodeNext(size_t track, int64_t timeMs, LMediaPacket& packet)
{
    for (SubtitleEvent& event : m_tracks[track].events) {
        // Relies on events sorted by start; anything behind a later one would wait.
        if (event.start > timeMs)
            break;
        if (std::exchange(event.written, true) || !event.image || event.end < 0)
            continue;
        packet = {event.start, event.start, 1, 1000, 0, EncodeSubpictureUnit(*event.image, GetSubtitleArea(m_picture))};
        if (!packet.data.empty())
            return true;
    }
    return false;
}

} // namespace tolvane
