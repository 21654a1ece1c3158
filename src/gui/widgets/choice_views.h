// The pull-down list, the combo box and the tab view.
#pragma once

#include "gui/core/item_data.h"
#include "gui/core/key.h"
#include "gui/core/text_controls.h"
#include "gui/paint/gui_image.h"

#include <QComboBox>
#include <QPointer>
#include <QTabWidget>

namespace tolvane {

class EditValidator;

// What the pull-down list and the combo box share. Unlike Qt's own, such a list never selects an entry by itself.
class ChoiceList : public QComboBox {
public:
    // An index counts the entries and not the separators between them. One that no entry has does nothing.
    int EntryCount() const { return IndexOfRow(count()); }
    QString EntryText(int index) const { return itemText(RowOf(index)); }
    LItemData EntryData(int index) const { return itemData(RowOf(index)).toULongLong(); }
    int FindEntry(const QString& text) const;
    int FindEntryWithData(LItemData data) const;

    int SelectedEntry() const { return IndexOfRow(currentIndex()); }
    void SelectEntry(int index) { setCurrentIndex(RowOf(index)); } // none, for an index that none has

    // Behind the last entry for an index that none has. Returns the new entry's index.
    int InsertEntry(int index, const QString& text, LItemData data);
    // Deleting the selected entry selects the one before it.
    void DeleteEntry(int index);
    void ClearEntries();

    void InsertSeparatorAfter(int index);
    void AddSeparator() { InsertSeparatorAfter(EntryCount() - 1); }

    void showPopup() override;
    void hidePopup() override;

protected:
    ChoiceList();

    // Qt's rows include the separators. Both give -1 for what is not there.
    int RowOf(int index) const;
    int IndexOfRow(int row) const;

    void wheelEvent(QWheelEvent* event) override;

private:
    bool IsSeparator(int row) const;

    bool m_hasSeparators = false;
    bool m_popupOpen = false;
};

class LNativePullDownList : public ChoiceList {
public:
    LNativePullDownList() { setFocusPolicy(Qt::TabFocus); }

    // The key picks the entry as the user would, wherever the focus is in the window.
    void SetEntryKey(int index, LKey key);
    void EnableEntry(int index, bool enable);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

class LNativeComboBox : public ChoiceList {
public:
    LNativeComboBox();

    void SetNumeric() { m_numeric = true; }
    void SetFilter(LInputFilter filter) { m_filter = std::move(filter); }
    void SetExtended(bool extended) { m_extended = extended; }
    // The index of the item with this text, which is added unless it is there: at `index`, or else at the end.
    int AddItem(const QString& text, int imageIndex = -1, LItemData data = 0, int index = -1);
    void SetText(const QString& text);
    void PasteOverSelection(const QString& text);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool Accepts(const QString& proposed, const QString& current);
    void EndEditing();

    EditValidator* const m_validator;
    LInputFilter m_filter;
    bool m_numeric = false;
    bool m_extended = false;
    bool m_addingItem = false;
};

// Raises its selection slot whenever another tab comes to the front.
class LNativeTabView : public QTabWidget {
public:
    LNativeTabView();
    ~LNativeTabView() override;

    // Takes the page over; without one the tab shows an empty frame.
    void InsertTab(int index, std::string_view label, QWidget* page = nullptr);
    void RemoveTab(int index);
    void RemoveAllTabs();
    void SelectTab(int index);
    // Sent while the old tab is still in front.
    void SetSelectingCommand(int command) { m_selectingCommand = command; }
    void SetTabLabel(int index, std::string_view label);
    QString TabLabel(int index) const { return tabText(index).replace(QStringLiteral("&&"), QStringLiteral("&")); }

protected:
    bool eventFilter(QObject* bar, QEvent* event) override;

private:
    void AnnounceSelecting(int index);

    QPointer<QWidget> m_frontPage;
    int m_selectingCommand = kNoCommand;
};

} // namespace tolvane
