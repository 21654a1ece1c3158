// The timeline's answers to the mouse.
#include "gui/controls/timeline_control.h"
#include "gui/core/menu.h"
#include "gui/core/window.h"

#include <numeric>
#include <utility>

namespace tolvane {
namespace {

// Each step of a drag makes the owner seek in a video, so moves are gathered.
constexpr int kTrackingTimer = 1;
constexpr int kTrackingDelayMs = 30;

constexpr int kCursorLineReach = 2;
constexpr int kWheelLine = 8;
constexpr double kZoomPixelsPerLine = 150;
constexpr double kStrongestZoomOut = 0.25;
constexpr int kPanDeltaPerSpan = 120;

} // namespace

// Measured in pixels, so the line is as easy to grab at any zoom. A cursor at 100 is hit from 98
// to 102.
bool LTimelineControl::IsOnCursorLine(int x) const
{
    return std::abs(TimeToPixel(m_cursor) - x) <= kCursorLineReach;
}

// Of several markers within reach, the outer two share the width between them.
LTimelineMarker* LTimelineControl::FindMarkerAt(int x, int y)
{
    LTimelineMarker* first = nullptr;
    LTimelineMarker* last = nullptr;
    for (LTimelineMarker& marker : m_markers) {
        // Markers can be picked only in the lower band, and only closer than one marker width.
        if (!BandRect().Contains(x, y) || std::abs(TimeToPixel(marker.time) - x) >= kMarkerWidth)
            continue;
        first = !first || marker.time < first->time ? &marker : first;
        last = !last || marker.time > last->time ? &marker : last;
    }
    if (!first)
        return nullptr;
    // With markers at pixels 100 and 104 the midpoint is 102: x = 101 picks the earlier and x =
    // 102 the later. A lone marker is both first and last.
    return x < std::midpoint(TimeToPixel(first->time), TimeToPixel(last->time)) ? first : last;
}

void LTimelineControl::OnMouseEnter()
{
    // Hovering takes the focus, except from something editable, where it would interrupt typing.
    if (!LWindow::IsFocusEditable())
        TakeFocus();
}

void LTimelineControl::OnMouseLeave()
{
    // Leaving gives up the drag without OnMarkerReleased; the marker keeps the time it has
    // reached.
    m_draggedMarker = nullptr;
    EndPress();
}

void LTimelineControl::OnLButtonDown(int x, int y)
{
    if (Extent() <= 0)
        return;
    TakeFocus();
    CaptureMouse();
    SetCursorShape(CursorShape::Hand);

    // The cursor takes precedence over markers, so it can still be grabbed where a marker lies
    // beneath it.
    const bool onCursor = GripRect().Contains(x, y) || IsOnCursorLine(x);
    m_draggedMarker = m_flags.dragMarkers && !onCursor ? FindMarkerAt(x, y) : nullptr;
    if (m_draggedMarker) {
        m_markerPressX = x;
        m_notify->OnMarkerPressed(*m_draggedMarker);
        // Leaves m_pressed false: a press on a marker sends the marker's own notifications and not
        // OnPressed or OnReleased.
        return;
    }
    // A second press without a release between them does not send OnPressed again, which keeps the
    // two calls paired.
    if (!std::exchange(m_pressed, true))
        m_notify->OnPressed();
    // A press on the cursor itself leaves it where it is, so grabbing it slightly off its line
    // causes no jump.
    if (m_flags.clickMovesCursor && !onCursor)
        SetCursorByUser(PixelToTime(x));
}

void LTimelineControl::OnLButtonUp(int, int)
{
    // A move still waiting for the timer is applied now; EndPress would discard it, and the drag
    // would stop short of where the button was released.
    if (m_trackingTimer.IsArmed(kTrackingTimer))
        Track();
    EndPress();
    // Read only after EndPress, whose OnReleased may lead the owner to remove markers, and cleared
    // before the owner is told.
    if (LTimelineMarker* marker = std::exchange(m_draggedMarker, nullptr))
        m_notify->OnMarkerReleased(*marker);
}

// Shared by the release and by the pointer leaving. The timer stops first so that no late Track
// follows, and OnReleased goes out last, only if OnPressed did.
void LTimelineControl::EndPress()
{
    m_trackingTimer.KillAll();
    m_tip.Hide();
    if (HasMouseCapture())
        ReleaseMouseCapture();
    if (std::exchange(m_pressed, false))
        m_notify->OnReleased();
}

void LTimelineControl::OnMouseMove(int x, int y)
{
    m_pointer = {x, y};
    // An armed timer is left to run, so steady movement cannot keep putting Track off. Moves in
    // between only replace m_pointer, and Track uses the latest.
    if (!m_trackingTimer.IsArmed(kTrackingTimer))
        m_trackingTimer.SetTimer(kTrackingTimer, kTrackingDelayMs);
}

void LTimelineControl::Track()
{
    if (Extent() <= 0)
        return;
    // While the mouse is captured the pointer can be outside the control; it then counts as being
    // at the nearer edge.
    const int x = std::clamp(m_pointer.x, 0, Extent());
    const int64_t time = std::clamp<int64_t>(PixelToTime(x), 0, GetLength());

    // Without the capture no button press is in progress, so only the pointer shape and the tip
    // change.
    if (!HasMouseCapture()) {
        const LTimelineMarker* marker = IsOnCursorLine(x) ? nullptr : FindMarkerAt(x, m_pointer.y);
        const bool draggable = marker || IsOnCursorLine(x) || GripRect().Contains(x, m_pointer.y);
        SetCursorShape(draggable ? CursorShape::Hand : CursorShape::Arrow);
        marker ? ShowMarkerTip(*marker, x) : m_tip.Hide();
    } else if (m_draggedMarker) {
        // A click only picks a marker out: it moves once the pointer has left the place of the press.
        if (m_markerPressX == m_pointer.x)
            return;
        // Once emptied it equals no position, so after a drag from 50 to 60 the marker can also be
        // moved back to 50.
        m_markerPressX.reset();
        // The new time is stored before the owner is told, so the handler finds it in the marker
        // and gets the old one as an argument.
        const int64_t previous = std::exchange(m_draggedMarker->time, time);
        Invalidate();
        ShowMarkerTip(*m_draggedMarker, x);
        if (time != previous)
            m_notify->OnMarkerMoved(*m_draggedMarker, previous);
    } else if (m_pressed && m_flags.clickMovesCursor) {
        ShowTip(FormatTime(time), x);
        // Spares the owner a seek when the pointer moved but its time did not.
        if (time != m_cursor)
            SetCursorByUser(time);
    }
}

void LTimelineControl::SetCursorByUser(int64_t time)
{
    // If the view has to follow, OnViewFollowedCursor comes before OnCursorSetByUser.
    SetCursor(time, true);
    m_notify->OnCursorSetByUser(m_notifyId);
}

void LTimelineControl::ShowTip(const std::string& text, int x)
{
    // Placed at the control's lower edge and a marker's width right of x, clear of the pointer.
    m_tip.ShowText(*GetWindow(), text, ViewPointToScreen(GetView(), {x + kMarkerWidth, GetHeight()}));
}

void LTimelineControl::ShowMarkerTip(const LTimelineMarker& marker, int x)
{
    ShowTip(marker.name + ": " + FormatTime(marker.time), x);
}

void LTimelineControl::OnRButtonUp(int x, int y)
{
    if (!m_flags.chapterMenu)
        return;
    LMenu menu;
    // A miss clears the selection, so the menu's edit and remove commands are offered only with a
    // marker selected for them.
    m_selectedMarker = FindMarkerAt(x, y);
    if (m_selectedMarker) {
        menu.AddItem(kCommandEditChapter, "Edit chapter...");
        menu.AddItem(kCommandRemoveChapter, "Remove chapter");
    } else {
        menu.AddItem(kCommandSetChapter, "Set chapter...");
        // Stored before the menu opens, because the window asks for it when the command arrives,
        // and the pointer has moved by then.
        m_contextMenuTime = PixelToTime(x);
    }
    GetWindow()->TrackPopupMenuAtMouse(menu);
}

void LTimelineControl::OnMouseWheel(int x, int, int delta)
{
    // Integer division drops small turns: a delta between -7 and 7 does nothing.
    const int lines = delta / kWheelLine;
    if (lines == 0 || Extent() <= 0)
        return;
    // At an extent of 900, a delta of 24 is 3 lines and gives 3 * 150 / 900 + 1 = 1.5, and -24
    // gives 0.5. A delta of -120 would give -1.5, so the lower limit of 0.25 keeps the factor
    // positive.
    const double factor = std::max(lines * kZoomPixelsPerLine / Extent() + 1, kStrongestZoomOut);
    // Zooms about the time under the pointer, and stays silent if the range did not change.
    if (m_range.Zoom(PixelToTime(x), factor)) {
        Invalidate();
        m_notify->OnViewChanged(m_notifyId);
    }
}

void LTimelineControl::OnMouseHWheel(int, int, int delta)
{
    // A delta of 120 moves by one full view, and 12 by a tenth: 6000 ms of a 60000 ms span.
    // Multiplying first keeps small deltas from rounding to zero.
    m_range.Pan(m_range.GetSpan() * delta / kPanDeltaPerSpan);
    Invalidate();
    m_notify->OnViewChanged(m_notifyId);
}

} // namespace tolvane
