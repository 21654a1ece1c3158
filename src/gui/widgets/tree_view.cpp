/*
 * Shows rows as a tree with one column and passes edits, drops and check box changes on to
 * handlers or commands. The rows live in the model, and view indexes are turned into rows by
 * RowItemModel::RowOf wherever a handler needs an id. Adding items may widen the column, and
 * collapsing a branch may move the selection.
 */
#include "gui/widgets/tree_view.h"

#include "gui/widgets/native_control.h"

#include <QHeaderView>
#include <QPainter>

namespace tolvane {
namespace {

constexpr int kIndent = 16;
constexpr int kNarrowestItem = 200;

} // namespace

LNativeTreeView::LNativeTreeView(const LTreeFlags& flags)
{
    Model().SetColumns({{.editable = flags.editable}});
    if (flags.checkBoxes)
        Model().EnableCheckBoxes([this] { RaiseCommand(this, CommandKey::Change); });
    setHeaderHidden(true);
    setIndentation(kIndent);
    header()->setMinimumSectionSize(kNarrowestItem);
    // The column fills the view but does not shrink below the minimum size, which is what makes
    // sideways scrolling possible.
    header()->setSectionResizeMode(QHeaderView::Stretch);
    // Commands act on the selection, so it must not go out of sight.
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        const Row* collapsed = RowItemModel::RowOf(index);
        // A selection inside the closed branch moves up to the branch itself. One elsewhere, or on
        // the branch already, stays.
        if (const Row* selected = SelectedRow(); selected && selected != collapsed && collapsed->Contains(*selected))
            SelectRow(collapsed->Id());
    });
}

Row& LNativeTreeView::AddItem(Row& parent, int position, RowContent content)
{
    Row& row = InsertRow(parent, position, std::move(content));
    // Deep items keep their room, and the tree scrolls sideways to them.
    int width = kNarrowestItem;
    // The root has no parent and is not counted: an item directly under it needs 200, its child
    // 216 and a grandchild 232.
    for (const Row* ancestor = &parent; ancestor->Parent(); ancestor = ancestor->Parent())
        width += kIndent;
    // The minimum only grows here, so a shallow item added later does not narrow the column for
    // deeper ones.
    if (width > header()->minimumSectionSize())
        header()->setMinimumSectionSize(width);
    Reveal(row);
    return row;
}

const Row* LNativeTreeView::SelectedRow() const
{
    const QItemSelection selection = selectionModel()->selection();
    // The first cell of the first selected range stands for the whole selection, and null means
    // that nothing is selected.
    return selection.isEmpty() ? nullptr : RowItemModel::RowOf(selection.first().topLeft());
}

void LNativeTreeView::CellEdited(const QModelIndex& cell, const std::string& text)
{
    // Without a handler the edit is not reported to anyone.
    if (m_editHandler)
        m_editHandler->OnEndLabelEdit(ControlIdOf(this), {RowItemModel::RowOf(cell)->Id()}, text);
}

void LNativeTreeView::DragEnded(const QPoint& point, bool dropped)
{
    const Row* target = RowItemModel::RowOf(indexAt(point));
    // A cancelled drag, or a drop on the empty area below the items, is not reported.
    if (dropped && target && m_dragHandler)
        m_dragHandler->OnDropItem(ControlIdOf(this), {target->Id()});
}

void LNativeTreeView::PaintDropMark(QPainter& painter, const QPoint& point) const
{
    // Drawn one pixel inside the item under the pointer, which is the same item that DragEnded
    // would report.
    if (const QModelIndex target = indexAt(point); target.isValid())
        painter.drawRect(visualRect(target).adjusted(1, 1, -1, -1));
}

} // namespace tolvane
