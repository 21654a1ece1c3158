// A title of a video disc: its clips and its menu pages. The disc's root menus hang on a title without clips.
#pragma once

#include "authoring/model/chapter_list.h"
#include "authoring/model/menu_page.h"
#include "video/output/subtitle_track.h"

#include <memory>

namespace tolvane {

// One source clip.
struct DvdSegment {
    std::string path;
    std::shared_ptr<const LChapterList> chapters;    // may be null
    std::shared_ptr<const SubtitleTracks> subtitles; // likewise

    // Set by encoding.
    int64_t startMs = 0; // within the title
    int64_t lengthMs = 0;
};

// Clips that play one after the other.
class DvdPgcBase {
public:
    // The whole takes the name. False, and nothing changes, when the path is empty.
    bool AddSegment(std::string_view name, std::string path, std::shared_ptr<const LChapterList> chapters = {},
                    std::shared_ptr<const SubtitleTracks> subtitles = {});

    const std::string& GetName() const { return m_name; }
    bool HasContent() const { return !segments.empty(); }

    std::vector<DvdSegment> segments;

private:
    std::string m_name;
};

class DvdTitlePgc : public DvdPgcBase {
public:
    virtual ~DvdTitlePgc() = default;

    // Appends an empty page of the disc's own kind.
    virtual DvdMenuPgc& AddMenu() = 0;

    std::vector<std::unique_ptr<DvdMenuPgc>> menuPages;
};

// Appends the tracks that the title does not have yet, without their events.
void AddMissingSubtitleTracks(SubtitleTracks& title, const SubtitleTracks& clip);

// Gathers the chapter points and the subtitles of a title's clips while these are joined.
class SegmentMarksCollector {
public:
    SegmentMarksCollector(std::vector<DvdSegment>& segments, LChapterList& chapters,
                          SubtitleTracks* subtitles = nullptr)
        : m_segments(segments), m_chapters(chapters), m_subtitles(subtitles)
    {}

    // Called once for each segment, in order, with its start within the title.
    void Collect(int64_t startMs);

    // Within the title: those that the title's list of chapters had no room for.
    const std::vector<int64_t>& GetDroppedPoints() const { return m_dropped; }

private:
    std::vector<DvdSegment>& m_segments;
    LChapterList& m_chapters;
    SubtitleTracks* m_subtitles;
    size_t m_next = 0;
    std::vector<int64_t> m_dropped;
};

} // namespace tolvane
