// The list view: a flat table with sorting, special kinds of column, and drops between rows.
#pragma once

#include "gui/core/list_view_controls.h"
#include "gui/widgets/outline_view.h"

namespace tolvane {

class LNativeListViewHeader;

class LNativeListView : public LNativeOutlineView {
public:
    struct Handlers {
        LListViewLabelEditHandler* labelEdit = nullptr;
        LListViewDragHandler* drag = nullptr;
        LListViewDropDownHandler* dropDown = nullptr;
        LListViewExtColumnHandler* cells = nullptr;
        LListViewSorter* sorter = nullptr;
    };

    explicit LNativeListView(const LListFlags& flags);

    std::weak_ptr<LNativeListView> Reference() { return WeakReference(this); }
    Handlers& GetHandlers() { return m_handlers; }
    LNativeListViewHeader& Header() const { return *m_header; }

    void SetColumns(const std::vector<LVColDynamicGlobal>& columns, std::string_view section);
    void SetColumnKind(int column, LVColumnKind kind);
    void StretchColumn(int count, int column, int minimumWidth);
    void ShowColumn(int column, bool show);
    // Changes only the order in which the columns are shown: they keep their numbers.
    void RearrangeColumns(const std::vector<int>& order);
    void MakeHeaderSortable();
    void Sort(int column, Qt::SortOrder order);
    // Back to a list without columns, rows, commands and handlers.
    void Clear();

    void SetDefaultText(const QString& text);
    void SetBackgroundImage(const LGuiImage& image);

    int RowCount() const { return Rows().Root().ChildCount(); }
    Row* RowAt(int row) const { return Rows().Root().Child(row); }
    RowId IdAt(int row) const { return RowAt(row) ? RowAt(row)->Id() : 0; }
    int AddRow(int position, RowContent content); // appended for a position past the end; -1 without columns
    int FirstSelectedRow() const;
    int SelectedCount() const;
    std::vector<RowId> SelectedRows() const; // from the top

protected:
    QWidget* CreateCellEditor(const QModelIndex& cell, QWidget* parent) override;
    void CellEditorOpened(const QModelIndex& cell) override;
    void CellTextTyped(const QModelIndex& cell, const std::string& text) override;
    void CellEdited(const QModelIndex& cell, const std::string& text) override;
    bool HasDropDownArrow(int column) const override;

    bool CanDragRows() const override { return m_handlers.drag && HasWindow(); }
    void DragStarted() override;
    void DragMoved(const QPoint& point) override;
    void DragEnded(const QPoint& point, bool dropped) override;
    void PaintDropMark(QPainter& painter, const QPoint& point) const override;

    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    LVColumnKind KindOf(int column) const;
    std::vector<std::pair<int, int>> SelectedRuns() const;
    int ColumnsWidth() const;
    int DropRowAt(const QPoint& point) const;
    QPoint InWindow(const QPoint& point) const;
    void CellClicked(const QModelIndex& cell);
    void OpenPullDown(const QModelIndex& cell);

    const LListFlags m_flags;
    LNativeListViewHeader* const m_header;
    Handlers m_handlers;
    std::vector<LVColumnKind> m_kinds; // one for each column
    bool m_hasColumns = false;
    QTimer m_afterAdding; // has the window update its controls, once for a burst of new rows
    QString m_defaultText;
    LGuiImage m_backgroundImage;
};

} // namespace tolvane
