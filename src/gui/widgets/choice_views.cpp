/*
 * Presents lists whose callers count entries, while Qt counts rows with the separators among them;
 * RowOf() and IndexOfRow() translate between the two for the other entry methods. The pull-down
 * list adds shortcut keys and draws its own label. The combo box adds a text field whose edits are
 * judged by Accepts() and whose text becomes an item when editing ends. The tab view sends its
 * selecting command before the front page changes and raises the selection slot afterwards.
 */
#include "gui/widgets/choice_views.h"

#include "gui/widgets/key_events.h"
#include "gui/widgets/native_control.h"
#include "gui/widgets/qt_paint.h"
#include "gui/widgets/text_input.h"
#include "gui/widgets/tip_window.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QStandardItemModel>
#include <QStylePainter>
#include <QTabBar>

namespace tolvane {

ChoiceList::ChoiceList()
{
    setMaxVisibleItems(20);
    // Qt emits activated for a choice made by the user and not for setCurrentIndex(), so
    // SelectEntry() raises no command.
    connect(this, &QComboBox::activated, this, [this] { RaiseCommand(this, CommandKey::Selection); });
}

bool ChoiceList::IsSeparator(int row) const
{
    return itemData(row, Qt::AccessibleDescriptionRole).toString() == u"separator"; // as insertSeparator() marks it
}

int ChoiceList::RowOf(int index) const
{
    if (index < 0)
        return -1;
    int row = index;
    // The row moves on by one for each separator at or before it, and the loop's bound moves with
    // it. With rows A, separator, B, index 1 starts at row 1, meets the separator there and ends
    // at row 2.
    for (int passed = 0; m_hasSeparators && passed <= row && passed < count(); ++passed)
        row += IsSeparator(passed);
    return row < count() ? row : -1;
}

int ChoiceList::IndexOfRow(int row) const
{
    // Takes off the separators before the row. Passing count() gives the number of entries, and
    // the -1 of a failed findText() or findData() comes out as -1 again.
    int index = row;
    for (int passed = 0; m_hasSeparators && passed < row; ++passed)
        index -= IsSeparator(passed);
    return IsSeparator(row) ? -1 : index;
}

int ChoiceList::FindEntry(const QString& text) const
{
    return IndexOfRow(findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

int ChoiceList::FindEntryWithData(LItemData data) const
{
    return IndexOfRow(findData(QVariant::fromValue<qulonglong>(data)));
}

int ChoiceList::InsertEntry(int index, const QString& text, LItemData data)
{
    const int row = RowOf(index) < 0 ? count() : RowOf(index);
    const bool wasEmpty = count() == 0;
    const QString typed = currentText();
    insertItem(row, text, QVariant::fromValue<qulonglong>(data));
    // Qt selects the first item put into an empty box and copies its text to the field. Both are
    // undone here, so that the list stays without a selection and typed text survives.
    if (wasEmpty) {
        setCurrentIndex(-1);
        setEditText(typed);
    }
    return IndexOfRow(row);
}

void ChoiceList::DeleteEntry(int index)
{
    if (RowOf(index) < 0)
        return;
    // Read before the removal, after which Qt has already moved the selection. Deleting the
    // selected entry 0 selects the new entry 0, or nothing when the list is now empty.
    const int selected = SelectedEntry();
    removeItem(RowOf(index));
    if (selected == index)
        SelectEntry(std::max(0, index - 1));
}

void ChoiceList::ClearEntries()
{
    clear();
    m_hasSeparators = false;
}

void ChoiceList::InsertSeparatorAfter(int index)
{
    // A second separator is never put directly behind the first, and an index without an entry,
    // such as the -1 that AddSeparator() passes for an empty list, adds none.
    if (const int row = RowOf(index); row >= 0 && !IsSeparator(row + 1)) {
        insertSeparator(row + 1);
        m_hasSeparators = true;
    }
}

void ChoiceList::showPopup()
{
    // Raised before the width is measured, so entries that a handler fills in now still count
    // towards it.
    RaiseCommand(this, CommandKey::MenuOpening);
    // Entries that are cut short in the control are whole in its list.
    constexpr int kListMargins = 24;
    view()->setMinimumWidth(std::max(0, view()->sizeHintForColumn(0)) + kListMargins);
    m_popupOpen = true;
    QComboBox::showPopup();
}

void ChoiceList::hidePopup()
{
    QComboBox::hidePopup();
    // The flag lets one opening post one closing, even if hidePopup() is called again or without
    // an open list.
    if (std::exchange(m_popupOpen, false))
        PostCommand(this, GetCommandSlot(this, CommandKey::MenuClosed));
}

// Scrolling a page must not change the choices that pass under the pointer.
void ChoiceList::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

void LNativePullDownList::SetEntryKey(int index, LKey key)
{
    // A persistent index follows its entry when rows are inserted or removed before it. Once the
    // entry is deleted the index has no flags, and the key does nothing.
    const QPersistentModelIndex entry = model()->index(RowOf(index), 0);
    if (!entry.isValid())
        return;
    new QShortcut(ToKeySequence(key), this, this, [this, entry] {
        if (!(entry.flags() & Qt::ItemIsEnabled))
            return;
        setCurrentIndex(entry.row());
        // setCurrentIndex() does not emit activated, so the command has to be raised here.
        RaiseCommand(this, CommandKey::Selection);
    });
}

void LNativePullDownList::EnableEntry(int index, bool enable)
{
    // Relies on the model being the QStandardItemModel that QComboBox creates by default. For row
    // -1 item() gives null.
    if (QStandardItem* entry = static_cast<QStandardItemModel*>(model())->item(RowOf(index)))
        entry->setEnabled(enable);
}

void LNativePullDownList::mousePressEvent(QMouseEvent* event)
{
    // With its focus policy of Qt::TabFocus a click does not move the focus here, so a text field
    // has to be made to give it up.
    LoseEditControlFocus(this);
    ChoiceList::mousePressEvent(event);
}

void LNativePullDownList::focusOutEvent(QFocusEvent* event)
{
    ChoiceList::focusOutEvent(event);
    if (EndsEditing(*event))
        RaiseCommand(this, CommandKey::EndEditing);
}

void LNativePullDownList::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width() - 2);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

LNativeComboBox::LNativeComboBox()
    : m_validator(new EditValidator(this, std::bind_front(&LNativeComboBox::Accepts, this)))
{
    // Comes first because the line edit, which the validator and the connection below need, exists
    // only in an editable box.
    setEditable(true);
    setInsertPolicy(NoInsert);
    setValidator(m_validator);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        HideBubbleTipOfOtherControls(this);
        RaiseCommand(this, CommandKey::Change);
    });
}

int LNativeComboBox::AddItem(const QString& text, int imageIndex, LItemData data, int index)
{
    // Looked up before the image test, so a text that is already in the list gives its index
    // whatever the other arguments are.
    if (const int existing = FindEntry(text); existing >= 0)
        return existing;
    if (imageIndex > 0 && !m_extended)
        return -1;
    // The first item passes through the text field on its way in.
    const QScopedValueRollback adding(m_addingItem, true);
    return InsertEntry(index, text, data);
}

void LNativeComboBox::SetText(const QString& text)
{
    if (text == currentText())
        return;
    if (const int index = FindEntry(text); index >= 0)
        SelectEntry(index);
    m_validator->Trust(text);
    setEditText(text);
}

void LNativeComboBox::PasteOverSelection(const QString& text)
{
    const QLineEdit& field = *lineEdit();
    // Without a selection the text goes in at the caret. Pasting "30" over the "12" of "12 cm"
    // gives "30 cm" with "30" selected.
    const int start = field.hasSelectedText() ? field.selectionStart() : field.cursorPosition();
    SetText(field.text().replace(start, field.selectionLength(), text));
    lineEdit()->setSelection(start, static_cast<int>(text.size()));
}

void LNativeComboBox::focusInEvent(QFocusEvent* event)
{
    ChoiceList::focusInEvent(event);
    RaiseCommand(this, CommandKey::Focus);
}

void LNativeComboBox::focusOutEvent(QFocusEvent* event)
{
    ChoiceList::focusOutEvent(event);
    if (EndsEditing(*event))
        EndEditing();
}

void LNativeComboBox::keyPressEvent(QKeyEvent* event)
{
    if (!IsReturnKey(*event))
        return ChoiceList::keyPressEvent(event);
    EndEditing();
    event->ignore(); // on to the default button
}

bool LNativeComboBox::Accepts(const QString& proposed, const QString& current)
{
    // A text that equals an item passes before the filter and the digit test, and a filter, if
    // set, replaces the digit test.
    if (m_addingItem || FindEntry(proposed) >= 0)
        return true;
    if (m_filter)
        return WindowOf(this) && m_filter(FromQt(proposed));
    // Only what is new must be digits: an item's text may go on with a unit.
    const auto [newStart, oldStart] = std::mismatch(proposed.begin(), proposed.end(), current.begin(), current.end());
    // The common end is searched for only behind the common start, so no character counts for
    // both. From "12 cm" to "123 cm" the new part is "3"; a pure deletion leaves it empty, which
    // passes as digits.
    const auto newEnd = std::mismatch(proposed.rbegin(), std::make_reverse_iterator(newStart), current.rbegin(),
                                      std::make_reverse_iterator(oldStart))
                            .first.base();
    const bool digits = std::all_of(newStart, newEnd, [](QChar c) { return c >= u'0' && c <= u'9'; });
    return !m_numeric || digits || RefuseAsNotANumber(this);
}

void LNativeComboBox::EndEditing()
{
    RaiseCommand(this, CommandKey::EndEditing);
    // The text is read again after the command, whose handler may have changed it. AddItem()
    // leaves a text that is already listed as it is.
    if (!currentText().isEmpty())
        AddItem(currentText());
}

LNativeTabView::LNativeTabView()
{
    tabBar()->installEventFilter(this);
    connect(this, &QTabWidget::tabBarClicked, this, [this](int index) { AnnounceSelecting(index); });
    connect(this, &QTabWidget::currentChanged, this, [this] {
        // Qt also reports a tab that has only changed its number.
        if (std::exchange(m_frontPage, currentWidget()) != currentWidget() && currentWidget())
            RaiseCommand(this, CommandKey::Selection);
    });
}

LNativeTabView::~LNativeTabView()
{
    // The base destructor still takes the pages apart, and a signal from it would run the lambdas
    // above on members that are already gone.
    blockSignals(true);
}

void LNativeTabView::InsertTab(int index, std::string_view label, QWidget* page)
{
    insertTab(index, page ? page : new QWidget, ToQtCaption(label));
}

void LNativeTabView::SelectTab(int index)
{
    index = std::min(index, count() - 1);
    // Must come before setCurrentIndex(), since AnnounceSelecting() is silent for the tab that is
    // already in front.
    AnnounceSelecting(index);
    setCurrentIndex(index);
}

void LNativeTabView::SetTabLabel(int index, std::string_view label)
{
    setTabText(index, ToQtCaption(label));
}

bool LNativeTabView::eventFilter(QObject*, QEvent* event)
{
    const int key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event)->key() : 0;
    if (key == Qt::Key_Left || key == Qt::Key_Right)
        AnnounceSelecting(currentIndex() + (key == Qt::Key_Left ? -1 : 1));
    // The tab bar still gets the key and does the switching. At either end the neighbour has no
    // widget, so nothing was announced.
    return false;
}

void LNativeTabView::AnnounceSelecting(int index)
{
    if (m_selectingCommand >= 0 && widget(index) && index != currentIndex())
        SendCommand(this, m_selectingCommand);
}

void LNativeTabView::RemoveTab(int index)
{
    if (QWidget* page = widget(index)) {
        // removeTab() does not delete the page. Deferring that lets a page be removed from within
        // one of its own handlers.
        removeTab(index);
        page->deleteLater();
    }
}

void LNativeTabView::RemoveAllTabs()
{
    // Otherwise each page that moves up to the front during the removal would raise the selection
    // slot.
    const QSignalBlocker quiet(this);
    while (count() > 0)
        RemoveTab(0);
}

} // namespace tolvane
