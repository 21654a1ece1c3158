/*
 * Keeps a track's events sorted by start through a binary search at each insertion, and stores its
 * name through CutUtf8.
 */
#include "video/output/subtitle_track.h"

#include "base/text.h"

#include <algorithm>

namespace tolvane {

SubtitleEvent& SubtitleTrack::AddEvent(SubtitleEvent event)
{
    const auto place = std::ranges::upper_bound(events, event.start, {}, &SubtitleEvent::start);
    return *events.insert(place, std::move(event));
}

void SubtitleTrack::SetName(std::string_view name)
{
    m_name = CutUtf8(name);
}

} // namespace tolvane
