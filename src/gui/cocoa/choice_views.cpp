/*
 * Ties Qt's combo box and tab widget to the program's commands, so that a choice, an opened list
 * or the end of editing reaches the program as one. The pull-down list and the combo box share
 * ChoiceList::InsertEntry, which undoes the selection that Qt makes by itself. In the combo box
 * the validator puts typed text to Accepts, and EndEditing keeps the final text as an item. The
 * tab view knows a real switch by its front page, not by the index.
 */
#include "gui/cocoa/choice_views.h"

#include "gui/cocoa/native_control.h"
#include "gui/cocoa/text_input.h"
#include "gui/cocoa/tip_window.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QStylePainter>

namespace tolvane {

ChoiceList::ChoiceList()
{
    setMaxVisibleItems(20);
    // Qt emits `activated` for the user's choice only, so setCurrentIndex raises no command.
    connect(this, &QComboBox::activated, this, [this] { RaiseCommand(this, CommandKey::Selection); });
}

int ChoiceList::InsertEntry(int index, const QString& text, LItemData data)
{
    if (index < 0 || index > count())
        index = count();
    const bool wasEmpty = count() == 0;
    const QString typed = currentText();
    insertItem(index, text, QVariant::fromValue<qulonglong>(data));
    // Qt selects the first entry that an empty list gets and puts its text into the field; both
    // are undone here.
    if (wasEmpty) {
        setCurrentIndex(-1);
        setEditText(typed);
    }
    return index;
}

void ChoiceList::showPopup()
{
    // Comes before the list is measured, so that entries which a handler adds now count for the
    // width.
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
    // The flag limits this to one command for each opening, even if hidePopup is called again or
    // with no list open.
    if (std::exchange(m_popupOpen, false))
        PostCommand(this, GetCommandSlot(this, CommandKey::MenuClosed));
}

// Scrolling a page must not change the choices that pass under the pointer.
void ChoiceList::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

void LCocoaPullDownListImpl::DeleteEntry(int index)
{
    if (index < 0 || index >= count())
        return;
    // Read before removeItem, after which Qt may have moved the selection. Deleting the selected
    // entry 3 selects 2; deleting 0 selects the new first one, or nothing in a list that is now
    // empty.
    const int selected = currentIndex();
    removeItem(index);
    if (selected == index)
        setCurrentIndex(std::max(0, index - 1));
}

void LCocoaPullDownListImpl::mousePressEvent(QMouseEvent* event)
{
    // With Qt::TabFocus a click does not bring the focus here, so it would not end the editing in
    // another control.
    LoseEditControlFocus(this);
    ChoiceList::mousePressEvent(event);
}

void LCocoaPullDownListImpl::focusOutEvent(QFocusEvent* event)
{
    ChoiceList::focusOutEvent(event);
    if (EndsEditing(*event))
        RaiseCommand(this, CommandKey::EndEditing);
}

void LCocoaPullDownListImpl::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width() - 2);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

LCocoaComboBoxImpl::LCocoaComboBoxImpl()
    : m_validator(new EditValidator(this, std::bind_front(&LCocoaComboBoxImpl::Accepts, this)))
{
    setEditable(true);
    // Qt would otherwise insert the text itself on Return; EndEditing does that through AddItem.
    setInsertPolicy(NoInsert);
    setValidator(m_validator);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        HideBubbleTipOfOtherControls(this);
        RaiseCommand(this, CommandKey::Change);
    });
}

int LCocoaComboBoxImpl::AddItem(const QString& text, int imageIndex, LItemData data)
{
    if (const int existing = FindEntry(text); existing >= 0)
        return existing;
    // Only a new text gets this far: an image index above 0 then needs SetExtended(true), while 0
    // and the default of -1 pass.
    if (imageIndex > 0 && !m_extended)
        return -1;
    // The first item passes through the text field on its way in.
    const QScopedValueRollback adding(m_addingItem, true);
    return InsertEntry(count(), text, data);
}

void LCocoaComboBoxImpl::SetText(const QString& text)
{
    if (text == currentText())
        return;
    // Selecting the item keeps the index in step with the field; a text that no item has leaves
    // the index as it was.
    if (const int index = FindEntry(text); index >= 0)
        setCurrentIndex(index);
    m_validator->Trust(text);
    setEditText(text);
}

void LCocoaComboBoxImpl::PasteOverSelection(const QString& text)
{
    const QLineEdit& field = *lineEdit();
    // Without a selection the length below is 0 and the text is inserted at the cursor. With "128"
    // selected in "128 kbps", pasting "96" gives "96 kbps" and selects the first two characters.
    const int start = field.hasSelectedText() ? field.selectionStart() : field.cursorPosition();
    SetText(field.text().replace(start, field.selectionLength(), text));
    lineEdit()->setSelection(start, static_cast<int>(text.size()));
}

void LCocoaComboBoxImpl::focusInEvent(QFocusEvent* event)
{
    ChoiceList::focusInEvent(event);
    RaiseCommand(this, CommandKey::Focus);
}

void LCocoaComboBoxImpl::focusOutEvent(QFocusEvent* event)
{
    ChoiceList::focusOutEvent(event);
    if (EndsEditing(*event))
        EndEditing();
}

void LCocoaComboBoxImpl::keyPressEvent(QKeyEvent* event)
{
    if (!IsReturnKey(*event))
        return ChoiceList::keyPressEvent(event);
    EndEditing();
    event->ignore(); // on to the default button
}

bool LCocoaComboBoxImpl::Accepts(const QString& proposed, const QString& current)
{
    if (m_addingItem || FindEntry(proposed) >= 0)
        return true;
    // A filter decides alone, without the digit rule below, and nothing new passes while there is
    // no window.
    if (m_filter)
        return WindowOf(this) && m_filter(FromQt(proposed));
    // Only what is new must be digits: an item's text may go on with a unit.
    const auto [newStart, oldStart] = std::mismatch(proposed.begin(), proposed.end(), current.begin(), current.end());
    // The search from the back stops where the one from the front did, so no character counts
    // twice. From "12 kbps" to "125 kbps" the new part is "5"; a deletion leaves it empty, which
    // counts as digits.
    const auto newEnd = std::mismatch(proposed.rbegin(), std::make_reverse_iterator(newStart), current.rbegin(),
                                      std::make_reverse_iterator(oldStart))
                            .first.base();
    const bool digits = std::all_of(newStart, newEnd, [](QChar c) { return c >= u'0' && c <= u'9'; });
    return !m_numeric || digits || RefuseAsNotANumber(this);
}

void LCocoaComboBoxImpl::EndEditing()
{
    // Raised first, so that the text is read after a handler has had the chance to change it.
    RaiseCommand(this, CommandKey::EndEditing);
    if (!currentText().isEmpty())
        AddItem(currentText());
}

LCocoaTabViewImpl::LCocoaTabViewImpl()
{
    connect(this, &QTabWidget::currentChanged, this, [this] {
        // Qt also reports a tab that has only changed its number.
        if (std::exchange(m_frontPage, currentWidget()) != currentWidget() && currentWidget())
            RaiseCommand(this, CommandKey::Selection);
    });
}

LCocoaTabViewImpl::~LCocoaTabViewImpl()
{
    // m_frontPage is gone by the time the base destructor removes the pages, so the lambda must
    // not run then.
    blockSignals(true);
}

void LCocoaTabViewImpl::InsertTab(int index, std::string_view label, QWidget* page)
{
    insertTab(index, page ? page : new QWidget, ToQtCaption(label));
}

void LCocoaTabViewImpl::RemoveTab(int index)
{
    if (QWidget* page = widget(index)) {
        removeTab(index);
        // removeTab does not delete the page. Deleting it later lets a handler that still runs in
        // it return first.
        page->deleteLater();
    }
}

void LCocoaTabViewImpl::RemoveAllTabs()
{
    // Otherwise each removal could bring another tab to the front and raise a command for it.
    // m_frontPage keeps the old page meanwhile, until that is deleted and the QPointer becomes
    // null.
    const QSignalBlocker quiet(this);
    while (count() > 0)
        RemoveTab(0);
}

} // namespace tolvane
