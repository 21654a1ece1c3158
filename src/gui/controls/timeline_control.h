// The position bar of a video: a ruler that the wheel zooms, a play cursor with a grip, and chapter markers.
// Times are milliseconds.
#pragma once

#include "base/rational.h"
#include "base/window_timers.h"
#include "gui/controls/timeline_range.h"
#include "gui/core/tips.h"
#include "gui/paint/paint_control.h"

#include <list>
#include <optional>

namespace tolvane {

// The commands of the chapter menu, which go to the control's window.
constexpr int kCommandSetChapter = 60;
constexpr int kCommandRemoveChapter = 70;
constexpr int kCommandEditChapter = 80;

struct LTimelineMarker {
    std::string name;
    int64_t time = 0;
    LGuiColor color;
};

// What a timeline tells its owner. An `id` is the one given to SetNotify.
class LTimelineNotify {
public:
    virtual ~LTimelineNotify() = default;

    // By the wheel.
    virtual void OnViewChanged(int /*id*/) {}
    virtual void OnViewFollowedCursor(int /*id*/) {}
    virtual void OnCursorSetByUser(int /*id*/) {}
    virtual void OnDisplayModeChanged(int /*mode*/) {}
    // On the grip or the ruler.
    virtual void OnPressed() {}
    virtual void OnReleased() {}
    virtual void OnDoubleClick(int /*x*/, int /*y*/) {}
    virtual void OnMarkerAdded(LTimelineMarker&) {}
    virtual void OnMarkerMoved(LTimelineMarker&, int64_t /*previousTime*/) {}
    virtual void OnMarkerRemoving(LTimelineMarker&) {}
    virtual void OnMarkerPressed(LTimelineMarker&) {}
    virtual void OnMarkerReleased(LTimelineMarker&) {}
};

struct TimelineFlags {
    bool clickMovesCursor = false;
    bool dragMarkers = false;
    bool chapterMenu = false;
};

class LTimelineControl : public LPaintControl, private LTimelineNotify {
public:
    explicit LTimelineControl(bool showGrip = true);

    // Null for none.
    void SetNotify(LTimelineNotify* notify, int id = 0);
    void SetFlags(TimelineFlags flags) { m_flags = flags; }
    // Whether the view slides along with a cursor that leaves it, as at first, or turns a page.
    void SetFollowCursor(bool follow) { m_followCursor = follow; }
    // Every mode shows the time ruler.
    void SetDisplayMode(int mode);
    void SetFrameRate(LRational rate) { m_frameRate = rate; }
    LRational GetFrameRate() const { return m_frameRate; }
    void SetShowMilliseconds(bool show);
    std::string FormatTime(int64_t time) const { return FormatTimePosition(time, m_showMilliseconds); }

    void SetLength(int64_t length);
    int64_t GetLength() const { return m_range.GetLength(); }
    void SetVisibleRange(int64_t a, int64_t b);
    TimeSpan GetVisibleRange() const { return m_range.GetVisible(); }
    int TimeToPixel(int64_t time) const { return m_range.TimeToPixel(time, Extent()); }
    int64_t PixelToTime(int x) const { return m_range.PixelToTime(x, Extent()); }

    // With `scroll` the view follows the cursor. SetCursor then tells the owner; MoveCursor returns true.
    void SetCursor(int64_t time, bool scroll);
    bool MoveCursor(int64_t time, bool scroll);
    int64_t GetCursor() const { return m_cursor; }

    // A marker stays at its address until it is removed.
    LTimelineMarker& AddMarker(std::string_view name, int64_t time, LGuiColor color);
    // Newest first. Invalidate the control after changing one.
    std::list<LTimelineMarker>& GetMarkerList() { return m_markers; }
    void SelectMarker(const LTimelineMarker* marker);
    // Also set by the chapter menu.
    LTimelineMarker* GetSelectedMarker() const { return m_selectedMarker; }
    void RemoveSelectedMarker();
    void ClearMarkers();
    // The time at which the menu offered kCommandSetChapter.
    int64_t GetContextMenuPosition() const { return m_contextMenuTime; }

    void Paint(LPaintContext& context) override;

protected:
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseMove(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnLButtonDblClk(int x, int y) override { m_notify->OnDoubleClick(x, y); }
    void OnRButtonUp(int x, int y) override;
    void OnMouseWheel(int x, int y, int delta) override;
    void OnMouseHWheel(int x, int y, int delta) override;

private:
    static constexpr int kMarkerWidth = CharsWide(1.375);

    int Extent() const { return GetWidth() - 1; }
    // The lower part of the control, where markers are picked.
    LRectangle BandRect() const { return {0, GetHeight() * 65 / 100, GetWidth(), GetHeight()}; }
    LRectangle GripRect() const;

    // timeline_control_paint.cpp
    void PaintRuler(LPaintContext& context) const;
    void PaintMarker(LPaintContext& context, const LTimelineMarker& marker) const;

    // timeline_control_mouse.cpp
    bool IsOnCursorLine(int x) const;
    LTimelineMarker* FindMarkerAt(int x, int y);
    void Track();
    void SetCursorByUser(int64_t time);
    void ShowTip(const std::string& text, int x);
    void ShowMarkerTip(const LTimelineMarker& marker, int x);
    void EndPress();

    const bool m_showGrip;
    LTimelineNotify* m_notify = this;
    int m_notifyId = 0;
    TimelineFlags m_flags;
    bool m_followCursor = true;
    bool m_showMilliseconds = true;
    LRational m_frameRate{30, 1};

    TimelineRange m_range;
    int64_t m_cursor = 0;
    int64_t m_contextMenuTime = 0;
    std::list<LTimelineMarker> m_markers;
    LTimelineMarker* m_selectedMarker = nullptr;
    LTimelineMarker* m_draggedMarker = nullptr;
    std::optional<int> m_markerPressX; // until the dragged marker first moves

    bool m_pressed = false;
    LPoint m_pointer;
    LWindowTimers m_trackingTimer;
    LToolTip m_tip;
};

} // namespace tolvane
