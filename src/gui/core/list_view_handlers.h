// The interfaces through which a list view reports editing, dragging and clicks in its cells.
// The caller owns a handler and keeps it alive while it is installed. Columns are counted as in the column table.
#pragma once

#include "gui/core/item_data.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

class LNativeListView;
class LWindowBase;

// The list never stores an edited text: a handler accepts it by setting the cell's text.
class LListViewLabelEditHandler {
public:
    virtual ~LListViewLabelEditHandler() = default;
    // False keeps the editor from opening.
    virtual bool OnBeginLabelEdit(int /*listId*/) { return true; }
    virtual void OnEndLabelEdit(int listId, const std::string& text) = 0;
};

// Lets the rows of a list be dragged. The dragged rows are the selected ones; points are in window pixels.
class LListViewDragHandler {
public:
    virtual ~LListViewDragHandler() { Detach(); }

    void Attach(LWindowBase& window, int listId);
    void Detach();
    // Abandons a drag in progress: nothing more is reported of it.
    void ResetListDraggingSession();

    virtual void OnDragStart(int /*listId*/) {}
    virtual void OnDragMove(int /*listId*/, int /*x*/, int /*y*/) {}
    // The rows were dropped in front of `row`, which is the row count for a drop behind the last one.
    virtual void OnDropRow(int /*listId*/, int /*row*/) {}
    // Follows every drag, dropped or not.
    virtual void OnDragEnd(int /*listId*/, int /*x*/, int /*y*/) {}

private:
    std::weak_ptr<LNativeListView> m_dragList;
};

class LListViewDropDownHandler {
public:
    virtual ~LListViewDropDownHandler() = default;
    // The entries of the cell's drop-down list, which is about to open.
    virtual std::vector<std::string> FillDropDown(int /*listId*/, int /*row*/, int /*column*/) { return {}; }
    virtual void OnDropDownSelect(int /*listId*/, int /*row*/, int /*column*/, int /*entry*/,
                                  const std::string& /*title*/)
    {}
};

class LListViewExtColumnHandler : public LListViewDropDownHandler {
public:
    virtual void OnCellEditBegin(int /*listId*/, int /*row*/, int /*column*/) {}
    virtual void OnCellTextChange(int /*listId*/, int /*row*/, int /*column*/, const std::string& /*text*/) {}
    virtual void OnCellEditEnd(int /*listId*/, int /*row*/, int /*column*/, const std::string& /*text*/) {}
    virtual void OnCellClick(int /*row*/, int /*column*/) {}
};

// Replaces the order in which a header click sorts a column: without case, and with numbers by their value.
class LListViewSorter {
public:
    virtual ~LListViewSorter() = default;
    // Negative when the first cell comes first in ascending order, positive when the second does.
    virtual int Compare(std::string_view text1, LItemData data1, std::string_view text2, LItemData data2) = 0;
};

} // namespace tolvane
