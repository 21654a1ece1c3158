/*
 * Holds the state of a video's position bar: the visible range, the play cursor and the markers.
 * Changes repaint the control, and those that concern the owner are reported through m_notify,
 * which is never null because the control stands in as its own silent listener. The selected and
 * dragged markers are plain pointers into the list, so removing a marker here also resets the
 * pointers to it. The mouse code moves the cursor through the same SetCursor as the owner does.
 */
#include "gui/controls/timeline_control.h"

namespace tolvane {

LTimelineControl::LTimelineControl(bool showGrip) : m_showGrip(showGrip), m_trackingTimer([this](int) { Track(); }) {}

void LTimelineControl::SetNotify(LTimelineNotify* notify, int id)
{
    // The control inherits the empty handlers of LTimelineNotify, so with no owner the calls go
    // nowhere and need no null check.
    m_notify = notify ? notify : this;
    m_notifyId = id;
}

void LTimelineControl::SetDisplayMode(int mode)
{
    // The mode is not stored, only passed on to the owner.
    Invalidate();
    m_notify->OnDisplayModeChanged(mode);
}

void LTimelineControl::SetShowMilliseconds(bool show)
{
    m_showMilliseconds = show;
    Invalidate();
}

void LTimelineControl::SetLength(int64_t length)
{
    m_range.SetLength(length);
    Invalidate();
}

void LTimelineControl::SetVisibleRange(int64_t a, int64_t b)
{
    m_range.SetVisible(a, b);
    Invalidate();
}

void LTimelineControl::SetCursor(int64_t time, bool scroll)
{
    // The owner hears only of a view that has moved, not of each new cursor time.
    if (MoveCursor(time, scroll))
        m_notify->OnViewFollowedCursor(m_notifyId);
}

bool LTimelineControl::MoveCursor(int64_t time, bool scroll)
{
    // With a length of 4000, a time of 5000 puts the cursor at 4000.
    m_cursor = std::clamp<int64_t>(time, 0, GetLength());
    Invalidate();
    return scroll && m_range.Reveal(m_cursor, m_followCursor);
}

LTimelineMarker& LTimelineControl::AddMarker(std::string_view name, int64_t time, LGuiColor color)
{
    LTimelineMarker& marker = m_markers.emplace_front(LTimelineMarker{std::string(name), time, color});
    Invalidate();
    m_notify->OnMarkerAdded(marker);
    return marker;
}

void LTimelineControl::SelectMarker(const LTimelineMarker* marker)
{
    m_selectedMarker = nullptr;
    for (LTimelineMarker& candidate : m_markers) {
        // The argument is compared but never dereferenced, so null or the address of a marker
        // already removed simply leaves nothing selected.
        if (&candidate == marker)
            m_selectedMarker = &candidate;
    }
}

void LTimelineControl::RemoveSelectedMarker()
{
    LTimelineMarker* doomed = m_selectedMarker;
    if (!doomed)
        return;
    // Told while the marker still exists. The handler may change the list, so the marker is looked
    // up again by address before it is erased.
    m_notify->OnMarkerRemoving(*doomed);
    const auto place = std::find_if(m_markers.begin(), m_markers.end(),
                                    [&](const LTimelineMarker& marker) { return &marker == doomed; });
    if (place == m_markers.end()) // the owner has cleared the markers
        return;
    // A removal in the middle of a drag would otherwise leave Track writing to an erased marker.
    if (m_draggedMarker == doomed)
        m_draggedMarker = nullptr;
    const auto next = m_markers.erase(place);
    // The selection passes to the next marker in the list, the one added before it, or to none at
    // the end.
    m_selectedMarker = next == m_markers.end() ? nullptr : &*next;
    Invalidate();
}

void LTimelineControl::ClearMarkers()
{
    m_markers.clear();
    m_selectedMarker = nullptr;
    m_draggedMarker = nullptr;
    Invalidate();
}

LRectangle LTimelineControl::GripRect() const
{
    constexpr LSize kGripSize{11, 10};
    const int x = TimeToPixel(m_cursor);
    if (!m_showGrip || x < 0 || x > Extent())
        return {};
    // The odd width centres the grip on the cursor's pixel: for x = 50 it covers 45 to 55.
    return LRectangle::FromSize(kGripSize).Moved(x - kGripSize.width / 2, GetHeight() - kGripSize.height);
}

} // namespace tolvane
