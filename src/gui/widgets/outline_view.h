// What list views and tree views share: their rows, selection commands, editing in place and dragging.
// Any command or handler may delete rows, so across such a call a row is held only by its id.
#pragma once

#include "gui/paint/gui_image.h"
#include "gui/widgets/row_item_model.h"

#include <QPointer>
#include <QTimer>
#include <QTreeView>

#include <memory>
#include <optional>

class QLineEdit;

namespace tolvane {

class LNativeOutlineView : public QTreeView {
public:
    ~LNativeOutlineView() override;

    RowItemModel& Model() { return m_model; }
    const RowTree& Rows() const { return m_model.Rows(); }
    int AddImage(const LGuiImage& image); // its index, or -1 for an empty image
    void AddImages(const std::vector<ImageId>& images);

    // Takes constant time: the view is laid out once, when it is next needed.
    Row& InsertRow(Row& parent, int position, RowContent content);
    // Both raise the selection command afterwards if a selected row went.
    void DeleteRow(RowId id);
    void DeleteAllRows();

    // Selects the row alone and brings it into view; 0 clears the selection.
    void SelectRow(RowId id);
    // Expands the row's ancestors, and scrolls to it before the view is next drawn.
    void Reveal(const Row& row);

    void EditCell(RowId id, int column);
    void EndRowEditing(); // and report the text
    std::string CellText(const Row& row, int column) const;
    void SetCellText(Row& row, int column, std::string_view text);
    // From the top-left corner of the control.
    QRect CellRect(const Row& row, int column);

    void BeginUpdates();
    void EndUpdates();
    void ResetDraggingSession();

protected:
    LNativeOutlineView();

    template <typename View>
    std::weak_ptr<View> WeakReference(View* self) const
    {
        return std::shared_ptr<View>(m_lifetime, self);
    }
    // Handlers belong to the window, and must not be called once it has gone.
    bool HasWindow() const;
    // Changes the rows or the selection without raising the selection command.
    void Quietly(const std::function<void()>& change);

    // Editing. Nothing is stored unless CellEdited does so.
    virtual QWidget* CreateCellEditor(const QModelIndex& cell, QWidget* parent);
    virtual void CellEditorOpened(const QModelIndex& /*cell*/) {}
    virtual void CellTextTyped(const QModelIndex& /*cell*/, const std::string& /*text*/) {}
    virtual void CellEdited(const QModelIndex& cell, const std::string& text) = 0;
    virtual bool HasDropDownArrow(int /*column*/) const { return false; }

    // Dragging the selected rows. Points are the viewport's.
    virtual bool CanDragRows() const = 0;
    virtual void DragStarted() {}
    virtual void DragMoved(const QPoint& /*point*/) {}
    virtual void DragEnded(const QPoint& point, bool dropped) = 0;
    virtual void PaintDropMark(QPainter& painter, const QPoint& point) const = 0;

    using QTreeView::edit;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void commitData(QWidget* editor) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class CellDelegate;

    void RaiseKeyboardContextMenu();
    enum class Drag { None, Armed, Running, Abandoned };

    QLineEdit* EditorField(const Row& row, int column) const;
    QModelIndex FirstEditableCell(const QModelIndex& cell) const;
    void EditNeighbour(const QModelIndex& cell, int direction);
    void ScrollToRevealedRow();
    void BeginDrag();
    void ScrollUnderDrag();
    void FinishDrag(bool dropped);

    RowItemModel m_model;
    const std::shared_ptr<int> m_lifetime = std::make_shared<int>();
    int m_updateDepth = 0;
    bool m_quiet = false;
    bool m_selectionChangedQuietly = false;
    RowId m_rowToReveal = 0;

    QPointer<QWidget> m_editor;
    QPersistentModelIndex m_editedCell;
    std::optional<std::string> m_committedText; // between committing an editor and closing it

    Drag m_drag = Drag::None;
    QPersistentModelIndex m_pressedCell;
    QPoint m_dragPoint; // where the press was, until the drag runs
    QTimer m_dragScrolling;
};

} // namespace tolvane
