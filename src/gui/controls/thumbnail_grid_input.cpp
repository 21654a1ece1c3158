// The grid's answers to the mouse and the keyboard.
#include "gui/controls/thumbnail_grid.h"
#include "gui/core/window.h"

#include <QChar>

namespace tolvane {
namespace {

constexpr int kTypingPauseTimer = 1001;
constexpr int kTypingPauseMs = 1000;

} // namespace

void LThumbnailGrid::OnLButtonDown(int x, int y)
{
    const int hit = HitTest(x, y + GetScrollY());
    // Worked out before SelectItem changes the selection. It keeps the release of this click from
    // clearing an item that its own press has just selected.
    m_justSelected = IsItemSelected(hit) ? kNone : hit;
    TakeFocus();
    // A press between the items hits kNone and so clears the selection.
    SelectItem(hit);
}

void LThumbnailGrid::OnLButtonUp(int x, int y)
{
    const int hit = HitTest(x, y + GetScrollY());
    const bool toggles = IsVirtualKeyDown(kKeyShift) || IsVirtualKeyDown(kKeyCommand);
    // Only an item that was selected before the press is toggled off.
    if (toggles && IsItemSelected(hit) && hit != m_justSelected)
        ClearSelection();
    else
        GetWindow()->SendCommandToSelf(kNoCommand);
}

bool LThumbnailGrid::OnKeyDown(LKey key)
{
    // The first handler to return true consumes the key, so type-ahead sees only what scrolling
    // and the arrows have left.
    return IsVisible() && (ScrollByKey(key) || MoveSelectionByKey(key) || TypeAhead(key));
}

bool LThumbnailGrid::ScrollByKey(LKey key)
{
    switch (key.code) {
    case kKeyHome:
        ScrollTo(0);
        return true;
    case kKeyEnd:
        ScrollTo(GetContentSize().height);
        return true;
    case kKeyPageUp:
        ScrollTo(GetScrollY() - GetHeight());
        return true;
    case kKeyPageDown:
        ScrollTo(GetScrollY() + GetHeight());
        return true;
    default:
        return false;
    }
}

bool LThumbnailGrid::MoveSelectionByKey(LKey key)
{
    const int columnStep = (key == kKeyRight) - (key == kKeyLeft);
    const int rowStep = (key == kKeyDown) - (key == kKeyUp);
    if (columnStep == 0 && rowStep == 0)
        return false;
    // With no selection any arrow key picks the first item. In an empty grid nothing is selected,
    // but the key still counts as handled.
    if (m_selection == kNone) {
        RevealAndSelect(0);
        return true;
    }

    const int columns = Columns(GetWidth());
    const int last = GetItemCount() - 1;
    // Steps stop at the edges and do not wrap. With 10 items in 4 columns, Down from item 7 (row
    // 1, column 3) gives row 2, column 3, which is index 11, and the last min brings it back to
    // item 9.
    const int column = std::clamp(m_selection % columns + columnStep, 0, columns - 1);
    const int row = std::clamp(m_selection / columns + rowStep, 0, last / columns);
    RevealAndSelect(std::min(row * columns + column, last));
    return true;
}

bool LThumbnailGrid::TypeAhead(LKey key)
{
    // Shift is part of ordinary typing; any other modifier leaves the key to be handled elsewhere
    // as a shortcut.
    if ((key.Modifiers() & ~kKeyShift) != 0 || !QChar::isPrint(key.GetCharacter()))
        return false;
    m_typed += KeyToCharacter(key);
    m_typingPause.SetTimer(kTypingPauseTimer, kTypingPauseMs);
    // The search starts from the first item with the whole typed text, so pressing B twice looks
    // for "bb" and not for the next caption in B. Without a match the selection stays, and the
    // text is kept until the pause.
    RevealAndSelect(FindByText(m_typed, false));
    return true;
}

} // namespace tolvane
