/*
 * Adapts a tree of rows to QAbstractItemModel. An index carries the address of its Row, so RowOf()
 * needs no search, and the root row corresponds to Qt's invalid index. Methods that change the
 * structure do so between the begin and end calls that Qt requires, while changes of content are
 * stored first and then announced with dataChanged.
 */
#include "gui/widgets/row_item_model.h"

#include "gui/widgets/qt_conversions.h"
#include "gui/widgets/qt_paint.h"

namespace tolvane {

QModelIndex RowItemModel::IndexOf(const Row& row, int column) const
{
    // Only the root has no parent. The position is asked for anew, so the index is right for the
    // row's present place.
    return row.Parent() ? createIndex(row.Position(), column, &row) : QModelIndex();
}

void RowItemModel::SetColumns(std::vector<Column> columns)
{
    // Images and the check box callback survive the reset; rows and the view's persistent indexes
    // do not.
    beginResetModel();
    m_rows.Clear();
    m_columns = std::move(columns);
    endResetModel();
}

void RowItemModel::SetColumnEditable(int column, bool editable)
{
    if (column >= 0 && column < columnCount())
        m_columns[column].editable = editable;
}

int RowItemModel::AddImage(QIcon image)
{
    // Images are only ever appended, so an index handed out earlier stays valid.
    m_images.push_back(std::move(image));
    return ImageCount() - 1;
}

void RowItemModel::EnableCheckBoxes(std::function<void()> onToggled)
{
    m_onCheckToggled = std::move(onToggled);
}

Row& RowItemModel::Insert(Row& parent, int position, RowContent content)
{
    // Qt must hear of the place before the tree changes. First and last are equal because a single
    // row goes in.
    beginInsertRows(IndexOf(parent), position, position);
    Row& row = m_rows.Insert(parent, position, std::move(content));
    endInsertRows();
    return row;
}

void RowItemModel::Remove(Row& row)
{
    // The row must not be the root, which has no parent to take the index from. Parent and
    // position are read while the row is still in the tree.
    beginRemoveRows(IndexOf(*row.Parent()), row.Position(), row.Position());
    m_rows.Remove(row);
    endRemoveRows();
}

void RowItemModel::Clear()
{
    // A reset would also take the column widths with it.
    if (rowCount() == 0)
        return;
    // Three top-level rows give the range 0 to 2, and their descendants go with them. An empty
    // tree would give 0 to -1, which Qt does not accept, hence the early return.
    beginRemoveRows({}, 0, rowCount() - 1);
    m_rows.Clear();
    endRemoveRows();
}

void RowItemModel::SortTopLevel(const RowTree::Order& less)
{
    emit layoutAboutToBeChanged({}, VerticalSortHint);
    // Persistent indexes, such as those of the selection, still hold the old row numbers after the
    // sort. Their Row pointers are used to find the new ones: a row that moves from 0 to 2 has its
    // index replaced by one with row 2. This relies on the sort leaving each Row at its address.
    const QModelIndexList before = persistentIndexList();
    m_rows.SortTopLevel(less);
    QModelIndexList after;
    for (const QModelIndex& index : before)
        after.push_back(IndexOf(*RowOf(index), index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, VerticalSortHint);
}

void RowItemModel::SetText(Row& row, int column, std::string_view text)
{
    if (column < 0 || column >= columnCount())
        return;
    row.content.SetText(column, text);
    CellChanged(row, column);
}

void RowItemModel::SetImage(Row& row, int imageIndex)
{
    if (imageIndex < 0 || imageIndex >= ImageCount())
        return;
    row.content.imageIndex = imageIndex;
    CellChanged(row, 0);
}

void RowItemModel::SetChecked(Row& row, bool checked)
{
    row.content.checked = checked;
    CellChanged(row, 0);
}

void RowItemModel::RowChanged(const Row& row)
{
    emit dataChanged(IndexOf(row), IndexOf(row, columnCount() - 1));
}

QIcon RowItemModel::ImageOf(const Row& row, bool selected) const
{
    // The image for selected rows comes first; when it is -1 or past the end of the list, the
    // ordinary one is tried.
    for (const int image : {selected ? row.content.selectedImageIndex : -1, row.content.imageIndex}) {
        if (image >= 0 && image < ImageCount())
            return m_images[image];
    }
    return {};
}

QModelIndex RowItemModel::index(int row, int column, const QModelIndex& parent) const
{
    const Row* child = RowOrRoot(parent).Child(row);
    return child && column >= 0 && column < columnCount() ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex RowItemModel::parent(const QModelIndex& index) const
{
    // A top-level row's parent is the root, for which IndexOf() gives the invalid index that Qt
    // expects.
    return index.isValid() ? IndexOf(*RowOf(index)->Parent()) : QModelIndex();
}

int RowItemModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children. The invalid index has column -1 and so still
    // counts the top-level rows.
    return parent.column() > 0 ? 0 : RowOrRoot(parent).ChildCount();
}

int RowItemModel::columnCount(const QModelIndex&) const
{
    return static_cast<int>(m_columns.size());
}

Qt::ItemFlags RowItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    flags.setFlag(Qt::ItemIsEditable, m_columns[index.column()].editable);
    flags.setFlag(Qt::ItemIsUserCheckable, HasCheckBox(index));
    return flags;
}

QVariant RowItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const RowContent& content = RowOf(index)->content;
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return ToQt(content.Text(index.column()));
    if (role == Qt::TextAlignmentRole)
        return AlignmentOf(index.column());
    if (role == Qt::DecorationRole && index.column() == 0) {
        const QIcon image = ImageOf(*RowOf(index), false);
        // An empty QVariant tells the view that there is no decoration.
        return image.isNull() ? QVariant() : image;
    }
    if (role == Qt::ForegroundRole && content.textColor)
        return ToQColor(*content.textColor);
    if (role == Qt::BackgroundRole && content.backgroundColor)
        return ToQColor(*content.backgroundColor);
    if (role == Qt::CheckStateRole && HasCheckBox(index))
        return content.checked ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool RowItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only check states are stored through here; edited text gets false and leaves the row as it
    // was.
    if (role != Qt::CheckStateRole || !index.isValid() || !m_onCheckToggled)
        return false;
    // Stored before the callback runs, so that the callback sees the new state. SetChecked() by
    // itself does not call it.
    SetChecked(*RowOf(index), value.toInt() == Qt::Checked);
    m_onCheckToggled();
    return true;
}

QVariant RowItemModel::headerData(int section, Qt::Orientation, int role) const
{
    if (section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[section].title;
    return role == Qt::TextAlignmentRole ? AlignmentOf(section) : QVariant();
}

bool RowItemModel::HasCheckBox(const QModelIndex& index) const
{
    // The callback doubles as the switch for the whole model; with it set, each row still decides
    // for itself.
    return index.column() == 0 && m_onCheckToggled && RowOf(index)->content.showsCheckBox;
}

QVariant RowItemModel::AlignmentOf(int column) const
{
    return (m_columns[column].alignment | Qt::AlignVCenter).toInt();
}

void RowItemModel::CellChanged(const Row& row, int column)
{
    const QModelIndex cell = IndexOf(row, column);
    emit dataChanged(cell, cell);
}

} // namespace tolvane
