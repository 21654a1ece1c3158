// The pull-down list, the combo box and the tab view.
#pragma once

#include "gui/core/item_data.h"
#include "gui/core/text_controls.h"

#include <QComboBox>
#include <QPointer>
#include <QTabWidget>

namespace tolvane {

class EditValidator;

// What the pull-down list and the combo box share. Unlike Qt's own, such a list never selects an entry by itself.
class ChoiceList : public QComboBox {
public:
    // Behind the last entry for an index that none has. Returns the new entry's index.
    int InsertEntry(int index, const QString& text, LItemData data);
    LItemData EntryData(int index) const { return itemData(index).toULongLong(); }
    int FindEntry(const QString& text) const { return findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive); }

    void showPopup() override;
    void hidePopup() override;

protected:
    ChoiceList();

    void wheelEvent(QWheelEvent* event) override;

private:
    bool m_popupOpen = false;
};

class LCocoaPullDownListImpl : public ChoiceList {
public:
    LCocoaPullDownListImpl() { setFocusPolicy(Qt::TabFocus); }

    // Deleting the selected entry selects the one before it.
    void DeleteEntry(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

class LCocoaComboBoxImpl : public ChoiceList {
public:
    LCocoaComboBoxImpl();

    void SetNumeric() { m_numeric = true; }
    void SetFilter(LInputFilter filter) { m_filter = std::move(filter); }
    void SetExtended(bool extended) { m_extended = extended; }
    // The index of the item with this text, which is added unless it is there.
    int AddItem(const QString& text, int imageIndex = -1, LItemData data = 0);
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
class LCocoaTabViewImpl : public QTabWidget {
public:
    LCocoaTabViewImpl();
    ~LCocoaTabViewImpl() override;

    // Takes the page over; without one the tab shows an empty frame.
    void InsertTab(int index, std::string_view label, QWidget* page = nullptr);
    void RemoveTab(int index);
    void RemoveAllTabs();
    void SelectTab(int index) { setCurrentIndex(std::min(index, count() - 1)); }
    QString TabLabel(int index) const { return tabText(index).replace(QStringLiteral("&&"), QStringLiteral("&")); }

private:
    QPointer<QWidget> m_frontPage;
};

} // namespace tolvane
