// The dialog in which the chapter points of a title are set while its video plays. It works on a list of its own, of
// which the rows and the timeline's markers are two views.
#pragma once

#include "app/messages.h"
#include "app/video/preview/video_preview_player.h"
#include "authoring/model/chapter_list.h"
#include "gui/controls/gl_video_view.h"
#include "gui/controls/timeline_control.h"
#include "gui/core/key_dialog_window.h"

namespace tolvane {

class ManageChaptersDialog : public LKeyDialogWindow, private LVideoPlayerNotify, private LTimelineNotify {
public:
    enum Id {
        kPicture = 104,
        kTimeline = 105,
        kList = 106,
        kGoToStart = 108,
        kPlay = 109,
        kStop = 110,
        kGoToEnd = 111,
        kAdd = 113,
        kChange = 114,
        kDelete = 115,
        kImport = 116,
        kExport = 117,
        kClear = 118,
        kRowSelected = 5000,
    };

    // The frames of the video are BGRA.
    ManageChaptersDialog(Messages& messages, const MediaSources& sources, int64_t length, LChapterList points);

    // True when the user confirmed.
    bool Run(bool forBluRay);
    const LChapterList& GetPoints() const { return m_points; }
    const LTimelineControl& GetTimeline() const { return m_timeline; }

private:
    // Sees the shortcuts before the list, which has uses of its own for some of them.
    class ListKeys : public LKeyHandler {
    public:
        explicit ListKeys(ManageChaptersDialog& dialog) : m_dialog(dialog) {}
        bool OnKeyDown(LKey key) override { return m_dialog.OnAcceleratorKey(key); }

    private:
        ManageChaptersDialog& m_dialog;
    };

    void AddControls();
    void OnInit() override;
    void OnDestroy() override;
    bool OnOK() override;
    void OnHelp() override;
    void UpdateControls() override;
    void OnCommand(int command, intptr_t extra) override;
    bool OnAcceleratorKey(LKey key) override;

    void OnPlayerPosition(int64_t time) override { m_timeline.MoveCursor(time, true); }
    void OnPlayerEnd() override;
    void OnCursorSetByUser(int) override { SeekTo(m_timeline.GetCursor()); }
    void OnMarkerMoved(LTimelineMarker& marker, int64_t) override { SeekTo(marker.time); }
    void OnMarkerReleased(LTimelineMarker&) override { PointsFromTimeline(); }

    void Play();
    void SeekTo(int64_t time);
    void GoToEnd();

    void RefreshList();
    void PointsFromTimeline();
    void SelectPoint(const LTimelineMarker* marker);
    std::optional<int64_t> GetSelectedPoint() const;
    void AddPoint(int64_t time);
    void ChangeSelectedPoint();
    void DeleteSelectedPoints();
    void Import();

    Messages& m_messages;
    const LVideoStreamFormat m_format;
    const int64_t m_length;
    LChapterList m_points;
    bool m_parkedAtEnd = false;

    ListKeys m_listKeys{*this};
    LGLVideoView m_picture;
    LTimelineControl m_timeline;
    LVideoPreviewPlayer m_player{m_picture, *this};
};

} // namespace tolvane
