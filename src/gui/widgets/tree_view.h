// The tree view: one column, one selected item, and drops onto items.
#pragma once

#include "gui/core/tree_view_controls.h"
#include "gui/widgets/outline_view.h"

namespace tolvane {

class LNativeTreeView : public LNativeOutlineView {
public:
    explicit LNativeTreeView(const LTreeFlags& flags);

    // The weak pointer lets a holder find out that the view is gone without keeping it alive.
    std::weak_ptr<LNativeTreeView> Reference() { return WeakReference(this); }
    void SetEditHandler(LTreeViewLabelEditHandler* handler) { m_editHandler = handler; }
    void SetDragHandler(LTreeViewDragHandler* handler) { m_dragHandler = handler; }

    Row& AddItem(Row& parent, int position, RowContent content);
    const Row* SelectedRow() const;

protected:
    void CellEdited(const QModelIndex& cell, const std::string& text) override;
    // Both must hold: a drag handler is set and HasWindow() is true. With the handler left null
    // the answer is false.
    bool CanDragRows() const override { return m_dragHandler && HasWindow(); }
    void DragEnded(const QPoint& point, bool dropped) override;
    void PaintDropMark(QPainter& painter, const QPoint& point) const override;

private:
    // Null means that no handler is set; the setters replace these pointers without deleting the
    // previous object.
    LTreeViewLabelEditHandler* m_editHandler = nullptr;
    LTreeViewDragHandler* m_dragHandler = nullptr;
};

} // namespace tolvane
