// Presents a RowTree to Qt's item views. Every change of the rows goes through here, so that the view hears of it.
#pragma once

#include "gui/core/row_tree.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <functional>
#include <vector>

namespace tolvane {

class RowItemModel : public QAbstractItemModel {
public:
    struct Column {
        QString title;
        Qt::Alignment alignment = Qt::AlignLeft;
        bool editable = false;
    };

    const RowTree& Rows() const { return m_rows; }
    static Row* RowOf(const QModelIndex& index) { return static_cast<Row*>(index.internalPointer()); }
    QModelIndex IndexOf(const Row& row, int column = 0) const;

    void SetColumns(std::vector<Column> columns); // also removes every row
    void SetColumnEditable(int column, bool editable);
    int AddImage(QIcon image); // its index
    int ImageCount() const { return static_cast<int>(m_images.size()); }
    // Puts a check box in front of each row; the callback follows a change made by the user.
    void EnableCheckBoxes(std::function<void()> onToggled);

    Row& Insert(Row& parent, int position, RowContent content);
    void Remove(Row& row);
    void Clear();
    void SortTopLevel(const RowTree::Order& less);
    void SetText(Row& row, int column, std::string_view text);
    void SetImage(Row& row, int imageIndex);
    void SetChecked(Row& row, bool checked);
    void RowChanged(const Row& row); // after any other change of its content
    QIcon ImageOf(const Row& row, bool selected) const;
    // Records what the view has done.
    void NoteExpanded(const QModelIndex& index, bool expanded) { m_rows.SetExpanded(*RowOf(index), expanded); }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Row& RowOrRoot(const QModelIndex& index) const { return index.isValid() ? *RowOf(index) : m_rows.Root(); }
    bool HasCheckBox(const QModelIndex& index) const;
    QVariant AlignmentOf(int column) const;
    void CellChanged(const Row& row, int column);

    RowTree m_rows;
    std::vector<Column> m_columns;
    std::vector<QIcon> m_images;
    std::function<void()> m_onCheckToggled; // empty without check boxes
};

} // namespace tolvane
