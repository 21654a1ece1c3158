// The icon gallery, the video picture and the timeline.
#include "gallery_page.h"

#include "gui/controls/timeline_control.h"
#include "gui/controls/video_picture_control.h"

namespace tolvane {
namespace {

// The first three are control ids, 1 to 3. The last is the command that the icon gallery sends,
// far enough away not to meet them.
enum { kGallery = 1, kPicture, kTimeline, kSelectionChanged = 5000 };

constexpr LGuiColor kChapterColor{30, 150, 80};

class VideoPage : public GalleryPage, LTimelineNotify {
    void OnInit() override
    {
        AddIconGallery(kGallery, 16, 16, 290, 410);
        SetIconGalleryCellSize(kGallery, 88, 0);
        for (const ArtFile& art : kArtFiles)
            AddIconGalleryGroupItem(kGallery, art.name, LGuiImage(art.id), {}, {64, 64});
        // The first selection is made before the gallery is given the command that reports
        // selections.
        SelectIconGalleryItem(kGallery, 1);
        SetIconGalleryOption(kGallery, kSelectionChanged);

        AddScrollPaintControl(kPicture, {}, {322, 16, 382, 410});
        m_picture.Attach(*this, kPicture);
        LImageBuffer frame;
        LoadDefaultBackgroundImage(frame);
        m_picture.PutFrame(frame);

        AddScrollPaintControl(kTimeline, {}, {16, 442, 688, 50});
        m_timeline.Attach(*this, kTimeline);
        m_timeline.SetFlags({.clickMovesCursor = true, .dragMarkers = true, .chapterMenu = true});
        m_timeline.SetLength(68'700); // a tenth of a second to the pixel
        m_timeline.SetVisibleRange(0, m_timeline.GetLength());
        // Times are in milliseconds. The cursor stands at 25 of 68.7 seconds, about 250 pixels
        // into a control 688 wide, and the marker at 45 seconds, about pixel 450.
        m_timeline.SetCursor(25'000, false);
        m_timeline.AddMarker("Chapter 2", 45'000, kChapterColor);
        // Set last, so that the marker added above is not reported as if the user had made it.
        m_timeline.SetNotify(this);
    }

    void OnCommand(int command, intptr_t extra) override
    {
        GalleryPage::OnCommand(command, extra);
        // The base class has already printed the command number, and this adds the text of the
        // selected item.
        if (command == kSelectionChanged)
            Report("selected " + GetIconGallerySelectedText(kGallery));
        else if (command == kCommandSetChapter)
            m_timeline.AddMarker("New chapter", m_timeline.GetContextMenuPosition(), kChapterColor);
        else if (command == kCommandRemoveChapter)
            m_timeline.RemoveSelectedMarker();
    }

    // This and the next two methods are the timeline's callbacks. They print times in the
    // timeline's own format.
    void OnReleased() override { Report("cursor " + m_timeline.FormatTime(m_timeline.GetCursor())); }
    void OnViewChanged(int) override
    {
        Report("view from " + m_timeline.FormatTime(m_timeline.GetVisibleRange().start));
    }
    void OnMarkerAdded(LTimelineMarker& marker) override { Report("marker " + m_timeline.FormatTime(marker.time)); }

    LVideoPictureControl m_picture;
    LTimelineControl m_timeline;
};

const RegisterGalleryPage<VideoPage> g_page("video");

} // namespace
} // namespace tolvane
