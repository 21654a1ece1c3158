/*
 * Turns Qt's selection, editing, key and mouse events on a tree of rows into commands and virtual
 * calls for the subclass. An edit passes from edit() through the delegate's createEditor() to
 * commitData() and closeEditor(), which hands the text to CellEdited() without writing it to the
 * model. A drag is Armed at the press, Running once the pointer has moved far enough, Abandoned
 * when it ends early or late, and None after the release. Selection changes inside Quietly() are
 * only noted in m_selectionChangedQuietly, for the caller to report afterwards.
 */
#include "gui/widgets/outline_view.h"

#include "gui/core/menu.h"
#include "gui/widgets/native_control.h"
#include "gui/widgets/qt_paint.h"
#include "gui/widgets/text_input.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace tolvane {
namespace {

constexpr int kRowHeight = 20;
constexpr int kDragScrollMs = 60;
constexpr int kImageSize = 16;
constexpr int kCellFontPixels = kSystemFontPixels - 1;

// An editor is a line edit, or has one inside.
QLineEdit* FieldOf(QWidget* editor)
{
    // A subclass's editor must be or contain a line edit, since createEditor() and commitData()
    // use the result without a check.
    auto* field = qobject_cast<QLineEdit*>(editor);
    return field ? field : editor->findChild<QLineEdit*>();
}

// Every other key is left for the window's shortcuts.
bool IsKeyOfView(const QKeyEvent& event)
{
    // Qt numbers these keys in one run: Home, End, the four arrows, Page Up and Page Down. Plain
    // printable keys go to the view for its search by typing.
    const bool moves = event.key() >= Qt::Key_Home && event.key() <= Qt::Key_PageDown;
    const bool types = event.modifiers() == Qt::NoModifier && !event.text().isEmpty() && event.text()[0].isPrint();
    return moves || types || event.key() == Qt::Key_F2 || event.matches(QKeySequence::SelectAll);
}

} // namespace

// Draws the cells and opens their editors. It records the open editor and its cell in the view,
// which does all further tracking of the edit.
class LNativeOutlineView::CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(LNativeOutlineView& view) : QStyledItemDelegate(&view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell = option;
        cell.state &= ~QStyle::State_HasFocus;
        if (m_view.HasDropDownArrow(index.column())) {
            QStyleOptionViewItem arrow = cell;
            // The arrow gets the right end of the cell and the text what is left of it. The panel
            // is drawn under the arrow first, so that a selected row's background reaches across
            // the whole cell.
            arrow.rect.setLeft(cell.rect.right() - kImageSize);
            cell.rect.setRight(arrow.rect.left());
            m_view.style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &arrow, painter, &m_view);
            m_view.style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, &m_view);
        }
        QStyledItemDelegate::paint(painter, cell, index);
    }

    // A text that is cut short is shown whole in a tip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (!index.isValid() || sizeHint(option, index).width() <= option.rect.width())
            return false;
        QToolTip::showText(event->globalPos(), ToQtToolTip(FromQt(index.data().toString())), view->viewport(),
                           option.rect);
        return true;
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // Both members are set before Qt shows the editor, because edit() compares m_editor to see
        // whether one has opened. A null editor refuses the edit.
        m_view.m_editedCell = index;
        m_view.m_editor = m_view.CreateCellEditor(index, parent);
        if (!m_view.m_editor)
            return nullptr;
        QLineEdit* field = FieldOf(m_view.m_editor);
        field->setText(index.data().toString());
        // textEdited comes from the user's typing only, so a setText() from SetCellText() is not
        // reported as typed.
        connect(field, &QLineEdit::textEdited, &m_view, [view = &m_view](const QString& text) {
            if (view->m_editedCell.isValid() && view->HasWindow())
                view->CellTextTyped(QModelIndex(view->m_editedCell), FromQt(text));
        });
        return m_view.m_editor;
    }

    // Qt would overwrite what is being typed whenever anything in the cell changes.
    void setEditorData(QWidget*, const QModelIndex&) const override {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->state & QStyle::State_Selected && !option->icon.isNull())
            option->icon = m_view.m_model.ImageOf(*RowItemModel::RowOf(index), true);
    }

    bool eventFilter(QObject* editor, QEvent* event) override
    {
        // Return ends the edit, and must not go on to the default button.
        if (event->type() == QEvent::KeyPress && IsReturnKey(*static_cast<QKeyEvent*>(event))) {
            // Commits and closes in one go, so the handler of CellEdited() has already run when
            // this returns.
            m_view.EndRowEditing();
            return true;
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }

private:
    LNativeOutlineView& m_view;
};

LNativeOutlineView::LNativeOutlineView()
{
    setModel(&m_model);
    setItemDelegate(new CellDelegate(*this));
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setIconSize({kImageSize, kImageSize});
    setTextElideMode(Qt::ElideMiddle);
    setEditTriggers(SelectedClicked | EditKeyPressed);
    QFont cellFont = font();
    cellFont.setPixelSize(kCellFontPixels);
    setFont(cellFont);

    connect(&m_dragScrolling, &QTimer::timeout, this, [this] { ScrollUnderDrag(); });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& row) { m_model.NoteExpanded(row, true); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& row) { m_model.NoteExpanded(row, false); });
}

LNativeOutlineView::~LNativeOutlineView()
{
    // The model goes before the Qt view does. Letting go of it also drops an open editor without a report.
    m_quiet = true;
    m_editedCell = QModelIndex();
    setModel(nullptr);
}

int LNativeOutlineView::AddImage(const LGuiImage& image)
{
    return image.IsEmpty() ? -1 : m_model.AddImage(ToQIcon(image));
}

void LNativeOutlineView::AddImages(const std::vector<ImageId>& images)
{
    for (const ImageId image : images)
        AddImage(LGuiImage(image));
}

Row& LNativeOutlineView::InsertRow(Row& parent, int position, RowContent content)
{
    // Asked for before the insertion, so that a full layout is already pending when the row
    // arrives and the view need not fit in each row separately.
    scheduleDelayedItemsLayout();
    return m_model.Insert(parent, position, std::move(content));
}

void LNativeOutlineView::DeleteRow(RowId id)
{
    // Must come before the lookup: ending the edit can call CellEdited(), and its handler may
    // delete this very row.
    EndRowEditing();
    Row* row = Rows().Find(id);
    if (!row)
        return;
    // The selection command waits until the row is out of the model, so that its handler sees the
    // final rows and may change them again.
    Quietly([&] {
        // Qt would select a neighbour in place of the current row.
        if (currentIndex().isValid() && row->Contains(*m_model.RowOf(currentIndex())))
            selectionModel()->clearCurrentIndex();
        m_model.Remove(*row);
    });
    if (m_selectionChangedQuietly)
        RaiseCommand(this, CommandKey::Selection);
}

void LNativeOutlineView::DeleteAllRows()
{
    EndRowEditing();
    Quietly([&] {
        // Clearing the selection while the rows still exist lets selectionChanged() note the
        // change. A model reset would drop the selection without that signal.
        selectionModel()->clear();
        m_model.Clear();
    });
    if (m_selectionChangedQuietly)
        RaiseCommand(this, CommandKey::Selection);
}

void LNativeOutlineView::SelectRow(RowId id)
{
    EndRowEditing();
    const Row* row = Rows().Find(id);
    if (!row)
        return clearSelection();
    // Ancestors are expanded first, so that the row has a place in the view by the time it becomes
    // current.
    Reveal(*row);
    selectionModel()->setCurrentIndex(m_model.IndexOf(*row),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The loop stops below the root, which has no parent of its own, so the row passed in must not be
// the root. In a burst of calls the first one starts the timer and the last one decides the
// target: for ids 3, 7 and 9 the exchange returns 0, 3 and 7, and the view scrolls once, to row 9.
void LNativeOutlineView::Reveal(const Row& row)
{
    for (const Row* ancestor = row.Parent(); ancestor->Parent(); ancestor = ancestor->Parent()) {
        if (!ancestor->IsExpanded())
            expand(m_model.IndexOf(*ancestor));
    }
    // Scrolling needs a layout, which is too dear to make for each row of a burst.
    if (std::exchange(m_rowToReveal, row.Id()) == 0)
        QTimer::singleShot(0, this, [this] { ScrollToRevealedRow(); });
}

void LNativeOutlineView::ScrollToRevealedRow()
{
    // The id is taken out first, which lets the next Reveal() start a new timer. The lookup skips
    // a row deleted in the meantime.
    if (const Row* row = Rows().Find(std::exchange(m_rowToReveal, 0)))
        scrollTo(m_model.IndexOf(*row));
}

void LNativeOutlineView::EditCell(RowId id, int column)
{
    // Asking for the cell that is already open changes nothing, which keeps the text typed so far
    // and the cursor in it.
    const bool isBeingEdited = m_editor && m_editedCell.isValid() && m_editedCell.column() == column &&
                               RowItemModel::RowOf(m_editedCell)->Id() == id;
    if (isBeingEdited)
        return;
    EndRowEditing();
    if (const Row* row = Rows().Find(id); row && column >= 0 && column < m_model.columnCount()) {
        const QModelIndex cell = m_model.IndexOf(*row, column);
        scrollTo(cell);
        // AllEditTriggers makes Qt open the editor whatever triggers the constructor has set,
        // though the cell must still be editable.
        edit(cell, AllEditTriggers, nullptr);
    }
}

// The commit has to precede the close: it stores the text that closeEditor() then reports. Since
// that report may delete rows, a caller must look up its rows after this call, not before.
void LNativeOutlineView::EndRowEditing()
{
    if (QWidget* editor = m_editor; editor && m_editedCell.isValid()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

QLineEdit* LNativeOutlineView::EditorField(const Row& row, int column) const
{
    return m_editor && m_editedCell == m_model.IndexOf(row, column) ? FieldOf(m_editor) : nullptr;
}

// While the cell is being edited this is the text typed so far, which the model does not have yet.
std::string LNativeOutlineView::CellText(const Row& row, int column) const
{
    const QLineEdit* field = EditorField(row, column);
    return field ? FromQt(field->text()) : std::string(row.content.Text(column));
}

void LNativeOutlineView::SetCellText(Row& row, int column, std::string_view text)
{
    // Setting even the same text would move the cursor to the end and clear the undo history, so
    // an unchanged field is left alone.
    if (QLineEdit* field = EditorField(row, column); field && field->text() != ToQt(text))
        field->setText(ToQt(text));
    m_model.SetText(row, column, text);
}

QRect LNativeOutlineView::CellRect(const Row& row, int column)
{
    // A scroll still waiting for its timer would move the row just after it was measured, so it is
    // done now.
    ScrollToRevealedRow();
    const QRect cell = visualRect(m_model.IndexOf(row, column));
    return cell.isEmpty() ? QRect() : cell.translated(viewport()->pos());
}

void LNativeOutlineView::BeginUpdates()
{
    // Calls nest, and only the outermost pair switches drawing. A surplus EndUpdates() is ignored,
    // so the depth never falls below zero.
    if (m_updateDepth++ == 0)
        setUpdatesEnabled(false);
}

void LNativeOutlineView::EndUpdates()
{
    if (m_updateDepth > 0 && --m_updateDepth == 0)
        setUpdatesEnabled(true);
}

bool LNativeOutlineView::HasWindow() const
{
    return WindowOf(this) != nullptr;
}

void LNativeOutlineView::Quietly(const std::function<void()>& change)
{
    // The rollback restores the previous value, so a nested call does not end the quiet of the
    // outer one. It does clear the note of earlier changes, which callers must read before the
    // next Quietly().
    const QScopedValueRollback quiet(m_quiet, true);
    m_selectionChangedQuietly = false;
    change();
    // selectionChanged() skips Qt's handler while quiet, and with it the repaint of the rows
    // concerned.
    viewport()->update();
}

QWidget* LNativeOutlineView::CreateCellEditor(const QModelIndex&, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setFont(font());
    return field;
}

bool LNativeOutlineView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // createEditor() replaces m_editor during the call, so a different pointer afterwards means
    // that a new editor has opened and the subclass has to be told.
    const QWidget* editorBefore = m_editor;
    const bool handled = QTreeView::edit(trigger == EditKeyPressed ? FirstEditableCell(index) : index, trigger, event);
    if (m_editor && m_editor != editorBefore && m_editedCell.isValid() && HasWindow())
        CellEditorOpened(QModelIndex(m_editedCell));
    return handled;
}

// Leaves out Qt's version, which would write to the model. Escape closes an editor without coming
// here, so m_committedText stays empty and nothing is reported.
void LNativeOutlineView::commitData(QWidget* editor)
{
    if (editor && editor == m_editor)
        m_committedText = FromQt(FieldOf(editor)->text());
}

// The text is reported only after the editor has gone, so that the handler is free to show messages or change rows.
void LNativeOutlineView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (editor != m_editor)
        return;
    // All state of the edit is taken out before Qt closes the editor. Closing moves the keyboard
    // focus, which can bring a second commit or close for the same editor, and the comparisons
    // with m_editor then turn it away.
    m_editor.clear();
    const QPersistentModelIndex cell = std::exchange(m_editedCell, QModelIndex());
    const std::optional<std::string> text = std::exchange(m_committedText, std::nullopt);
    QTreeView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (text && cell.isValid() && HasWindow())
        CellEdited(QModelIndex(cell), *text);
    // Tab and Shift+Tab arrive as these hints. Qt was given NoHint above, so the move happens
    // here, after the report; if the handler deleted the row, the cell is invalid and no editor
    // opens.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem)
        EditNeighbour(QModelIndex(cell), hint == QAbstractItemDelegate::EditNextItem ? 1 : -1);
}

// The edit key reaches a row's editable cells, also when the cursor is on one that is not.
QModelIndex LNativeOutlineView::FirstEditableCell(const QModelIndex& cell) const
{
    if (!cell.isValid() || cell.flags() & Qt::ItemIsEditable)
        return cell;
    // Goes by the order on the screen, not in the model: with columns shown as 2, 0, 1, column 2
    // is tried first. If none fits, the original cell is returned and Qt declines to edit it.
    for (int position = 0; position < header()->count(); ++position) {
        const QModelIndex candidate = cell.siblingAtColumn(header()->logicalIndex(position));
        if (candidate.flags() & Qt::ItemIsEditable && !isColumnHidden(candidate.column()))
            return candidate;
    }
    return cell;
}

// Looks at just one column, the next or previous in model order. If that is hidden or not editable
// the move ends there, without searching further or changing rows.
void LNativeOutlineView::EditNeighbour(const QModelIndex& cell, int direction)
{
    const QModelIndex neighbour = cell.siblingAtColumn(cell.column() + direction);
    if (neighbour.flags() & Qt::ItemIsEditable && !isColumnHidden(neighbour.column()))
        edit(neighbour, AllEditTriggers, nullptr);
}

void LNativeOutlineView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    const bool changed = !selected.isEmpty() || !deselected.isEmpty();
    if (m_quiet) {
        // Accumulates over all the changes of one Quietly() call, as a single deletion can alter
        // the selection more than once.
        m_selectionChangedQuietly |= changed;
    } else if (changed) {
        QTreeView::selectionChanged(selected, deselected);
        RaiseCommand(this, CommandKey::Selection);
    }
}

void LNativeOutlineView::contextMenuEvent(QContextMenuEvent* event)
{
    // The mouse has had its turn at the press.
    if (event->reason() != QContextMenuEvent::Mouse)
        RaiseKeyboardContextMenu();
}

// The menu opens below the row that has the keyboard, or else at the top of the view.
void LNativeOutlineView::RaiseKeyboardContextMenu()
{
    // The current row counts only if it is selected, because the menu is about the selection.
    // Otherwise the first selected cell stands in.
    QModelIndex row = currentIndex();
    if (!row.isValid() || !selectionModel()->isSelected(row)) {
        const QModelIndexList selected = selectionModel()->selectedIndexes();
        row = selected.isEmpty() ? QModelIndex() : selected.front();
    }
    if (row.isValid())
        scrollTo(row);
    const QRect rect = row.isValid() ? visualRect(row) : QRect();
    // A row scrolled sideways has a negative left edge: at -30 the menu opens at x = 20, still
    // inside the view.
    const QPoint inView = rect.isValid() && viewport()->rect().intersects(rect)
                              ? QPoint(std::max(rect.left(), 0) + kRowHeight, rect.bottom())
                              : QPoint(kRowHeight, 0);
    const QPoint onScreen = viewport()->mapToGlobal(inView);
    const KeyboardMenuPoint point({onScreen.x(), onScreen.y()});
    RaiseCommand(this, CommandKey::ContextMenu);
}

void LNativeOutlineView::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    if (m_quiet)
        return;
    RaiseCommand(this, CommandKey::OutlineFocus);
    if (GetCommandSlot(this, CommandKey::Focus) != kNoCommand)
        RaiseCommand(this, CommandKey::Focus);
}

// During a drag only Escape acts, and it cancels. The other keys are ignored and pass to the
// parent, so the selection being dragged stays as it was.
void LNativeOutlineView::keyPressEvent(QKeyEvent* event)
{
    // The Menu key comes as a context menu event of its own.
    if (m_drag == Drag::Running && event->key() == Qt::Key_Escape)
        FinishDrag(false);
    else if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)
        RaiseKeyboardContextMenu();
    else if (m_drag != Drag::Running && IsKeyOfView(*event))
        QTreeView::keyPressEvent(event);
    else
        event->ignore();
}

void LNativeOutlineView::mousePressEvent(QMouseEvent* event)
{
    if (m_drag == Drag::Running)
        return;
    m_drag = Drag::None;
    // Drops a pending scroll, which would otherwise move the rows under the pointer between press
    // and release.
    m_rowToReveal = 0;
    m_pressedCell = indexAt(event->pos());
    m_dragPoint = event->pos();
    if (event->button() == Qt::RightButton) {
        // The menu that follows is about the row under the pointer.
        if (m_pressedCell.isValid() && !selectionModel()->isSelected(m_pressedCell))
            SelectRow(m_model.RowOf(m_pressedCell)->Id());
        RaiseCommand(this, CommandKey::ContextMenu);
        return;
    }
    QTreeView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Qt's handler has updated the selection by now, and the selection command may have deleted
    // rows. The persistent index in m_pressedCell turns invalid in that case, so no drag is armed.
    PostCommand(this, GetCommandSlot(this, CommandKey::Click));
    if (m_pressedCell.isValid() && CanDragRows())
        m_drag = Drag::Armed;
}

void LNativeOutlineView::mouseMoveEvent(QMouseEvent* event)
{
    // Once a drag is armed, moves no longer reach Qt, which would extend the selection with them.
    if (m_drag == Drag::None || !(event->buttons() & Qt::LeftButton))
        return QTreeView::mouseMoveEvent(event);
    if (m_drag == Drag::Armed && (event->pos() - m_dragPoint).manhattanLength() >= QApplication::startDragDistance())
        BeginDrag();
    if (m_drag != Drag::Running)
        return;
    m_dragPoint = event->pos();
    // The pointer is in viewport coordinates, so the viewport's offset is added before the test.
    // The header therefore counts as inside.
    viewport()->setCursor(rect().contains(m_dragPoint + viewport()->pos()) ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
    viewport()->update();
    if (HasWindow())
        DragMoved(m_dragPoint);
}

void LNativeOutlineView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Read before FinishDrag() changes the state. After a drag Qt must not see the release, since
    // it could take it for a click and open an editor.
    const bool isClick = m_drag == Drag::None || m_drag == Drag::Armed;
    if (m_drag == Drag::Running) {
        m_dragPoint = event->pos();
        FinishDrag(rect().contains(m_dragPoint + viewport()->pos()));
    }
    m_drag = Drag::None;
    if (isClick)
        QTreeView::mouseReleaseEvent(event);
}

void LNativeOutlineView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        PostCommand(this, GetCommandSlot(this, CommandKey::DoubleClick));
}

void LNativeOutlineView::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    if (m_drag != Drag::Running || !rect().contains(m_dragPoint + viewport()->pos()))
        return;
    // Painted after the rows, so that the mark lies on top of them.
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight).darker(130), 2));
    PaintDropMark(painter, m_dragPoint);
}

void LNativeOutlineView::BeginDrag()
{
    // Set in advance, so that an early return below leaves the drag dead until the release instead
    // of trying again at the next move.
    m_drag = Drag::Abandoned;
    if (m_pressedCell.isValid() && !selectionModel()->isSelected(m_pressedCell))
        SelectRow(m_model.RowOf(m_pressedCell)->Id());
    // Checked again, because selecting the row raises a command whose handler may have deleted it
    // or changed what can be dragged.
    if (!m_pressedCell.isValid() || !CanDragRows())
        return;
    m_drag = Drag::Running;
    m_dragScrolling.start(kDragScrollMs);
    DragStarted();
}

void LNativeOutlineView::ScrollUnderDrag()
{
    // Half a row, 10 pixels, at each edge scrolls by one step per tick: in a viewport 200 high, y
    // below 10 goes up and y above 190 goes down. Points beyond the edges count too.
    if (m_dragPoint.y() < kRowHeight / 2)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (m_dragPoint.y() > viewport()->height() - kRowHeight / 2)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    else
        return;
    viewport()->update();
}

void LNativeOutlineView::FinishDrag(bool dropped)
{
    // The timer and cursor are put back before DragEnded(), whose handler may change the rows or
    // show messages.
    ResetDraggingSession();
    if (HasWindow())
        DragEnded(m_dragPoint, dropped);
}

// Called on its own, this ends a running drag without DragEnded(). In any other state it does
// nothing.
void LNativeOutlineView::ResetDraggingSession()
{
    if (m_drag != Drag::Running)
        return;
    m_drag = Drag::Abandoned; // until the button is released
    m_dragScrolling.stop();
    viewport()->unsetCursor();
    viewport()->update();
}

} // namespace tolvane
