/*
 * Adds clips to a title and shifts each clip's chapter points and subtitles onto the title's time
 * line. The collector keeps its own index into the segments, so its calls must follow their order.
 */
#include "authoring/model/title.h"

namespace tolvane {

bool DvdPgcBase::AddSegment(std::string_view name, std::string path, std::shared_ptr<const LChapterList> chapters,
                            std::shared_ptr<const SubtitleTracks> subtitles)
{
    if (path.empty())
        return false;
    m_name = name;
    segments.push_back({.path = std::move(path), .chapters = std::move(chapters), .subtitles = std::move(subtitles)});
    return true;
}

void AddMissingSubtitleTracks(SubtitleTracks& title, const SubtitleTracks& clip)
{
    // Tracks are matched by index: a title with one track and a clip with three gains the clip's
    // second and third.
    for (size_t i = title.size(); i < clip.size(); ++i) {
        SubtitleTrack& track = title.emplace_back();
        track.kind = clip[i].kind;
        track.language = clip[i].language;
    }
}

void SegmentMarksCollector::Collect(int64_t startMs)
{
    if (m_next == m_segments.size())
        return;
    DvdSegment& segment = m_segments[m_next++];
    segment.startMs = startMs;
    if (segment.chapters) {
        for (const int64_t point : segment.chapters->GetItems()) {
            // A clip starting at 60000 turns its point 5000 into 65000. A point already in the
            // list is a duplicate, not a dropped one.
            if (!m_chapters.InsertSorted(startMs + point) && !m_chapters.Contains(startMs + point))
                m_dropped.push_back(startMs + point);
        }
    }
    if (!segment.subtitles || !m_subtitles)
        return;
    AddMissingSubtitleTracks(*m_subtitles, *segment.subtitles);
    for (size_t i = 0; i < segment.subtitles->size(); ++i) {
        // Copied, because the clip's tracks are const and shared.
        for (SubtitleEvent event : (*segment.subtitles)[i].events) {
            event.start += startMs;
            event.end += startMs;
            (*m_subtitles)[i].AddEvent(std::move(event));
        }
    }
}

} // namespace tolvane
