#include "authoring/model/title.h"

namespace tolvane {

bool DvdPgcBase::AddSegment(std::string_view name, std::string path, std::shared_ptr<const LChapterList> chapters)
{
    if (path.empty())
        return false;
    m_name = name;
    segments.push_back({.path = std::move(path), .chapters = std::move(chapters)});
    return true;
}

void SegmentMarksCollector::Collect(int64_t startMs)
{
    if (m_next == m_segments.size())
        return;
    DvdSegment& segment = m_segments[m_next++];
    segment.startMs = startMs;
    if (segment.chapters) {
        for (const int64_t point : segment.chapters->GetItems())
            m_chapters.InsertSorted(startMs + point);
    }
}

} // namespace tolvane
