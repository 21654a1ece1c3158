/*
 * Rows live in the model of the outline view beneath, while this class adds columns with a kind
 * each, sorting, selection queries and calls to the handlers in m_handlers. SetColumns() comes
 * first: it resets the kinds, and until it has run AddRow() refuses rows. A click goes through
 * CellClicked(), where the column's kind decides whether a handler is told, a menu opens or an
 * editor starts. Handlers may change the list or close its window while they are called, so
 * several methods test the handler, the window or the cell again afterwards. With no rows, a
 * picture and a default text are painted instead.
 */
#include "gui/widgets/list_view.h"

#include "gui/widgets/label.h"
#include "gui/widgets/list_header.h"
#include "gui/widgets/qt_paint.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>

namespace tolvane {
namespace {

constexpr QMargins kDefaultTextMargins(10, 20, 10, 0);
constexpr double kBackgroundOpacity = 0.6;

// Such keys sort without regard to case, and numbers by their value: each number is led by its length.
QString NaturalSortKey(std::string_view text)
{
    // The first group drops leading zeros but keeps at least one digit, so "007" gives "7" and
    // "000" gives "0". For "file9" and "file10" the keys differ first in the length after the "0",
    // 1 against 2, so 9 comes before 10.
    static const QRegularExpression pieces(QStringLiteral("0*([0-9]+)|[^0-9]+"));
    QString key;
    for (const QRegularExpressionMatch& piece : pieces.globalMatch(ToQt(text).toCaseFolded())) {
        if (const QString number = piece.captured(1); !number.isEmpty())
            key += QString(u'0') + QChar(static_cast<char16_t>(number.size())) + number;
        else
            key += piece.captured();
    }
    return key;
}

} // namespace

LNativeListView::LNativeListView(const LListFlags& flags) : m_flags(flags), m_header(new LNativeListViewHeader)
{
    setHeader(m_header);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setSelectionMode(flags.singleSelection ? SingleSelection : ExtendedSelection);
    setHorizontalScrollBarPolicy(ScrollBarIf(!flags.noHorizontalScroller));
    if (flags.sortableHeader)
        MakeHeaderSortable();
    m_afterAdding.setSingleShot(true);
    // AddRow() starts this timer with no delay, so a run of added rows sends one command, once
    // control is back in the event loop.
    connect(&m_afterAdding, &QTimer::timeout, this, [this] { SendCommand(this, kNoCommand); });
    connect(m_header, &QHeaderView::sortIndicatorChanged, this, &LNativeListView::Sort);
    connect(this, &QTreeView::clicked, this, &LNativeListView::CellClicked);
}

void LNativeListView::SetColumns(const std::vector<LVColDynamicGlobal>& columns, std::string_view section)
{
    std::vector<RowItemModel::Column> shown;
    // The flag makes only the first column editable: the list of shown columns is still empty just
    // for that one.
    for (const LVColDynamicGlobal& column : columns)
        shown.push_back({ToQt(column.title), ToQt(column.alignment), m_flags.editable && shown.empty()});
    Quietly([&] { Model().SetColumns(std::move(shown)); });
    // The model must have its columns by now, since the header can resize only sections that
    // exist.
    m_header->SetColumns(columns, section, ColumnsWidth());
    m_kinds.assign(columns.size(), LVColumnKind::Plain);
    m_hasColumns = true;
}

void LNativeListView::SetColumnKind(int column, LVColumnKind kind)
{
    if (column < 0 || column >= std::ssize(m_kinds))
        return;
    m_kinds[column] = kind;
    // Replaces what the list's editable flag chose for this column, so a Plain kind also ends
    // editing in the first one.
    Model().SetColumnEditable(column, kind == LVColumnKind::Editable || kind == LVColumnKind::ComboBox);
    // The trigger holds for the whole list and stays on; which cells open is up to the model's
    // setting for each column.
    setEditTriggers(editTriggers() | DoubleClicked);
    viewport()->update();
}

void LNativeListView::StretchColumn(int count, int column, int minimumWidth)
{
    m_header->StretchColumn(count, column, minimumWidth, ColumnsWidth());
}

void LNativeListView::ShowColumn(int column, bool show)
{
    setColumnHidden(column, !show);
    m_header->Refit();
}

void LNativeListView::RearrangeColumns(const std::vector<int>& order)
{
    // Each entry is the column to show at that position. Its present place is looked up anew at
    // every step, because earlier moves shift the others: for {2, 0, 1}, moving column 2 to the
    // front has already put column 0 second.
    for (int position = 0; position < std::ssize(order); ++position)
        m_header->moveSection(m_header->visualIndex(order[position]), position);
}

void LNativeListView::MakeHeaderSortable()
{
    m_header->setSectionsClickable(true);
    // No column is marked as sorted at first. Sort() ignores the -1 if this is called once the
    // signal is connected.
    m_header->setSortIndicator(-1, Qt::AscendingOrder);
    m_header->setSortIndicatorShown(true);
}

void LNativeListView::Sort(int column, Qt::SortOrder order)
{
    if (column < 0)
        return;
    EndRowEditing();
    LListViewSorter* sorter = HasWindow() ? m_handlers.sorter : nullptr;
    // Without a sorter, each row's key is built once here rather than in every comparison. Keys
    // are found by the address of the row's content, so SortTopLevel() must compare the rows' own
    // content, not copies of it.
    std::unordered_map<const RowContent*, QString> keys;
    for (int row = 0; !sorter && row < RowCount(); ++row)
        keys[&RowAt(row)->content] = NaturalSortKey(RowAt(row)->content.Text(column));
    const auto comesFirst = [&](const RowContent& a, const RowContent& b) {
        const int result =
            sorter ? sorter->Compare(a.Text(column), a.data, b.Text(column), b.data) : keys[&a].compare(keys[&b]);
        // Equal rows give false in either direction, as a sort requires; negating the ascending
        // answer would break that.
        return order == Qt::AscendingOrder ? result < 0 : result > 0;
    };
    Quietly([&] { Model().SortTopLevel(comesFirst); });
}

void LNativeListView::Clear()
{
    // The handlers go first, so that nothing below can call one.
    m_handlers = {};
    ResetDraggingSession();
    for (const CommandKey key : {CommandKey::Selection, CommandKey::Change, CommandKey::DoubleClick})
        SetCommandSlot(this, key, kNoCommand);
    SetColumns({}, {});
    // Must follow SetColumns(), which sets it to true even for an empty set of columns.
    m_hasColumns = false;
}

void LNativeListView::SetDefaultText(const QString& text)
{
    m_defaultText = text;
    viewport()->update();
}

void LNativeListView::SetBackgroundImage(const LGuiImage& image)
{
    m_backgroundImage = image;
    viewport()->update();
}

int LNativeListView::AddRow(int position, RowContent content)
{
    // Returns the row's real place, or -1 if it was refused. A position past the end appends: 99
    // in a list of three rows gives 3.
    if (!m_hasColumns || position < 0)
        return -1;
    position = std::min(position, RowCount());
    // Drops texts that have no column, but does not fill up a row that has too few.
    content.texts.resize(std::min(content.texts.size(), m_kinds.size()));
    InsertRow(Rows().Root(), position, std::move(content));
    if (!m_afterAdding.isActive())
        m_afterAdding.start(0);
    return position;
}

int LNativeListView::FirstSelectedRow() const
{
    // Selection ranges are in no order by row, so all of them are looked at; -1 means nothing is
    // selected.
    int first = -1;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        first = first < 0 ? range.top() : std::min(first, range.top());
    return first;
}

int LNativeListView::SelectedCount() const
{
    int count = 0;
    // Counted over merged runs, because the raw ranges may name the same row more than once.
    for (const auto& [top, bottom] : SelectedRuns())
        count += bottom - top + 1;
    return count;
}

std::vector<RowId> LNativeListView::SelectedRows() const
{
    std::vector<RowId> rows;
    for (const auto& [top, bottom] : SelectedRuns()) {
        for (int row = top; row <= bottom; ++row)
            rows.push_back(IdAt(row));
    }
    return rows;
}

// The first and last row of each. Qt may hold a run in several pieces, side by side.
std::vector<std::pair<int, int>> LNativeListView::SelectedRuns() const
{
    std::vector<std::pair<int, int>> pieces;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        pieces.emplace_back(range.top(), range.bottom());
    std::sort(pieces.begin(), pieces.end());
    std::vector<std::pair<int, int>> runs;
    // The sort lets each piece be compared with the last run alone. Pieces 2-4, 2-4, 3-6 and 8-8
    // give the runs 2-6 and 8-8. Runs that only touch, such as 2-4 and 5-5, stay apart, which
    // changes neither the count nor the rows.
    for (const auto& [top, bottom] : pieces) {
        if (runs.empty() || top > runs.back().second)
            runs.emplace_back(top, bottom);
        runs.back().second = std::max(runs.back().second, bottom);
    }
    return runs;
}

QWidget* LNativeListView::CreateCellEditor(const QModelIndex& cell, QWidget* parent)
{
    // Returning null means the cell is not edited. The label handler can refuse any column this
    // way; without one, editing is allowed.
    if (!HasWindow() || (m_handlers.labelEdit && !m_handlers.labelEdit->OnBeginLabelEdit(ControlIdOf(this))))
        return nullptr;
    if (KindOf(cell.column()) != LVColumnKind::ComboBox)
        return LNativeOutlineView::CreateCellEditor(cell, parent);

    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    if (m_handlers.cells) {
        for (const std::string& entry : m_handlers.cells->FillDropDown(ControlIdOf(this), cell.row(), cell.column()))
            combo->addItem(ToQt(entry));
    }
    return combo;
}

void LNativeListView::CellEditorOpened(const QModelIndex& cell)
{
    // Read before the handler runs, which might change the cell. The starting text is then
    // reported as if typed, so the handler learns it right after the beginning of the edit.
    const std::string text = FromQt(cell.data().toString());
    if (m_handlers.cells)
        m_handlers.cells->OnCellEditBegin(ControlIdOf(this), cell.row(), cell.column());
    CellTextTyped(cell, text);
}

void LNativeListView::CellTextTyped(const QModelIndex& cell, const std::string& text)
{
    if (m_handlers.cells && HasWindow())
        m_handlers.cells->OnCellTextChange(ControlIdOf(this), cell.row(), cell.column(), text);
}

void LNativeListView::CellEdited(const QModelIndex& cell, const std::string& text)
{
    if (m_handlers.labelEdit)
        m_handlers.labelEdit->OnEndLabelEdit(ControlIdOf(this), text);
    // OnEndLabelEdit() may have cleared the handlers or closed the window, so both are tested only
    // now.
    if (m_handlers.cells && HasWindow())
        m_handlers.cells->OnCellEditEnd(ControlIdOf(this), cell.row(), cell.column(), text);
}

bool LNativeListView::HasDropDownArrow(int column) const
{
    return KindOf(column) == LVColumnKind::PullDown || KindOf(column) == LVColumnKind::ComboBox;
}

void LNativeListView::CellClicked(const QModelIndex& cell)
{
    // With a modifier, the click was about the selection.
    if (!HasWindow() || QGuiApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
        return;
    // Plain columns do nothing here, nor do Clickable and PullDown ones whose handler is not set.
    // Combo box and editable cells open their editor on a single click.
    const LVColumnKind kind = KindOf(cell.column());
    if (kind == LVColumnKind::Clickable && m_handlers.cells)
        m_handlers.cells->OnCellClick(cell.row(), cell.column());
    else if (kind == LVColumnKind::PullDown && m_handlers.dropDown)
        OpenPullDown(cell);
    else if (kind == LVColumnKind::ComboBox || kind == LVColumnKind::Editable)
        EditCell(IdAt(cell.row()), cell.column());
}

void LNativeListView::OpenPullDown(const QModelIndex& clicked)
{
    // A persistent index follows its row when others are added or removed, and turns invalid when
    // the row goes. That matters during FillDropDown() and again when an entry is chosen, long
    // after this method has returned.
    const QPersistentModelIndex cell = clicked;
    const std::vector<std::string> entries =
        m_handlers.dropDown->FillDropDown(ControlIdOf(this), cell.row(), cell.column());
    if (entries.empty() || !cell.isValid())
        return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int entry = 0; entry < std::ssize(entries); ++entry) {
        // The title is copied into the lambda because the entries are gone by the time it runs.
        // With the list as context, the lambda is not called once the list is destroyed.
        QAction* action =
            menu->addAction(ToQtCaption(entries[entry]), this, [this, cell, entry, title = entries[entry]] {
                if (!cell.isValid() || !m_handlers.dropDown || !HasWindow())
                    return;
                // The cell gets its new text before the handler is told, so the handler finds it
                // in the list.
                SetCellText(*RowAt(cell.row()), cell.column(), title);
                m_handlers.dropDown->OnDropDownSelect(ControlIdOf(this), cell.row(), cell.column(), entry, title);
            });
        // Only an entry equal to the cell's text becomes checkable, so the check set on every
        // action shows on that one alone.
        action->setCheckable(cell.data().toString() == ToQt(entries[entry]));
        action->setChecked(true);
    }
    menu->popup(viewport()->mapToGlobal(visualRect(cell).bottomLeft()));
}

void LNativeListView::DragStarted()
{
    m_handlers.drag->OnDragStart(ControlIdOf(this));
}

void LNativeListView::DragMoved(const QPoint& point)
{
    if (m_handlers.drag)
        m_handlers.drag->OnDragMove(ControlIdOf(this), InWindow(point).x(), InWindow(point).y());
}

void LNativeListView::DragEnded(const QPoint& point, bool dropped)
{
    if (dropped && CanDragRows())
        m_handlers.drag->OnDropRow(ControlIdOf(this), DropRowAt(point));
    // Asked again, since OnDropRow() may have taken the handler away. The end is reported whether
    // or not there was a drop.
    if (CanDragRows())
        m_handlers.drag->OnDragEnd(ControlIdOf(this), InWindow(point).x(), InWindow(point).y());
}

void LNativeListView::PaintDropMark(QPainter& painter, const QPoint& point) const
{
    const int row = DropRowAt(point);
    // The line goes above the target row, or below the last row for a drop past the end. The
    // column at the left edge is used because column 0 may be hidden or moved.
    const QRect neighbour = visualRect(model()->index(std::min(row, RowCount() - 1), m_header->logicalIndexAt(0)));
    // In an empty list the index is invalid and its rectangle has its bottom at -1, so y would be
    // 0; the lower bound of 1 keeps the line inside the viewport.
    const int y = std::max(1, row < RowCount() ? neighbour.top() : neighbour.bottom() + 1);
    painter.drawLine(0, y, viewport()->width(), y);
}

int LNativeListView::DropRowAt(const QPoint& point) const
{
    // Over the header, the first row in view is meant.
    const QModelIndex under = indexAt({0, std::max(0, point.y())});
    return under.isValid() ? under.row() : RowCount();
}

QPoint LNativeListView::InWindow(const QPoint& point) const
{
    // The result is in the parent's coordinates, as the drag handler gets them.
    return viewport()->mapTo(parentWidget(), point);
}

QItemSelectionModel::SelectionFlags LNativeListView::selectionCommand(const QModelIndex& index,
                                                                      const QEvent* event) const
{
    const QItemSelectionModel::SelectionFlags command = LNativeOutlineView::selectionCommand(index, event);
    // True when this command would empty the selection, such as a Ctrl+click on the only selected
    // row.
    const bool deselectsLast = command & (QItemSelectionModel::Toggle | QItemSelectionModel::Deselect) &&
                               selectionModel()->isSelected(index) && SelectedCount() == 1;
    // An invalid index stands for the empty area, where a click would otherwise clear the
    // selection.
    return m_flags.selectionRequired && (!index.isValid() || deselectsLast) ? QItemSelectionModel::NoUpdate : command;
}

void LNativeListView::paintEvent(QPaintEvent* event)
{
    {
        // This painter's block must close before the base class opens its own on the same
        // viewport. Painting first also puts the picture and the text beneath whatever the base
        // draws.
        QPainter painter(viewport());
        if (!m_backgroundImage.IsEmpty() && RowCount() == 0) {
            const QSize size(m_backgroundImage.GetSize().width, m_backgroundImage.GetSize().height);
            painter.setOpacity(kBackgroundOpacity);
            // A picture larger than the viewport gets negative offsets and is cut equally on both
            // sides.
            painter.drawPixmap((viewport()->width() - size.width()) / 2, (viewport()->height() - size.height()) / 2,
                               ToQPixmap(m_backgroundImage, devicePixelRatio()));
            painter.setOpacity(1);
        }
        if (RowCount() == 0) {
            QFont large = font();
            large.setPixelSize(kSystemFontPixels + 1);
            painter.setFont(large);
            painter.setPen(palette().color(QPalette::PlaceholderText));
            DrawLabelText(painter, viewport()->rect() - kDefaultTextMargins, m_defaultText, Qt::AlignHCenter);
        }
    }
    LNativeOutlineView::paintEvent(event);
}

void LNativeListView::resizeEvent(QResizeEvent* event)
{
    // The columns are fitted first, so that the base class finds their new widths.
    m_header->FitTo(viewport()->width());
    LNativeOutlineView::resizeEvent(event);
}

void LNativeListView::scrollContentsBy(int dx, int dy)
{
    LNativeOutlineView::scrollContentsBy(dx, dy);
    // Scrolling may shift pixels already painted, so the whole viewport is drawn afresh.
    if (RowCount() == 0) // the picture and the text stay where they are
        viewport()->update();
}

LVColumnKind LNativeListView::KindOf(int column) const
{
    // Any index without a column, such as -1 or one asked for before SetColumns(), counts as
    // Plain.
    return column >= 0 && column < std::ssize(m_kinds) ? m_kinds[column] : LVColumnKind::Plain;
}

// The viewport of a list that is not showing has not yet followed the list's size.
int LNativeListView::ColumnsWidth() const
{
    // A hidden list 300 wide with a frame of 1 gives 298. A vertical scroll bar is not deducted
    // here; resizeEvent() fits the columns again once the viewport has its real width.
    return isVisible() ? viewport()->width() : width() - 2 * frameWidth();
}

} // namespace tolvane
