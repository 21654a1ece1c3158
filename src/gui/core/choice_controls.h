// The controls that offer a choice: pull-down lists, combo boxes and tab views.
#pragma once

#include "gui/core/item_data.h"
#include "gui/core/window_base.h"

#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

class LChoiceControls : public virtual LWindowBase {
public:
    // A pull-down list starts with nothing selected. It sends its id when the user picks an entry, never for a call.
    void AddPullDownList(int id, int x, int y, int width, int height);
    void AddPullDownListDefault(int id);
    void SetPullDownSelectionCommand(int id, int command);
    // The new entry's index. An empty text is not added and gives -1.
    int AddPullDownItem(int id, std::string_view text) { return AddPullDownItemWithData(id, text, 0); }
    int AddPullDownItemWithData(int id, std::string_view text, LItemData data)
    {
        return InsertPullDownItem(id, -1, text, data);
    }
    int InsertPullDownItem(int id, int index, std::string_view text, LItemData data = 0); // -1 appends
    void AddPullDownItems(int id, const std::vector<std::string_view>& texts);
    void DeletePullDownItem(int id, int index);
    void ClearPullDown(int id);
    int GetPullDownCount(int id) const; // -1 without a pull-down list
    std::string GetPullDownItemText(int id, int index) const;
    LItemData GetPullDownItemData(int id, int index) const;
    int FindPullDownItemByData(int id, LItemData data) const;
    void SelectPullDownItem(int id, int index);               // -1 clears the selection
    void SelectPullDownByText(int id, std::string_view text); // the first entry, when none has the text
    int GetPullDownSelection(int id) const;                   // -1 when there is none
    std::string GetPullDownSelectedText(int id) const;
    long GetPullDownSelectedInt(int id) const; // "44100 Hz" gives 44100

    // A text input with a list of suggestions, which typed texts join. No text is ever listed twice.
    void AddComboBox(int id, int x, int y, int width);
    void SetComboBoxExtended(int id, bool extended);
    void SetComboBoxNumeric(int id);
    void SetComboBoxSelectionCommand(int id, int command);
    void SetComboBoxCommandForKey(int id, int command); // sent when editing ends
    // The index of the item with this text. Only an extended combo box takes an image index above 0; others give -1.
    int AddComboBoxItem(int id, std::string_view text, int imageIndex = -1, LItemData data = 0);
    void AddComboBoxItems(int id, const std::vector<std::string_view>& texts);
    int GetComboBoxCount(int id) const;
    LItemData GetComboBoxItemData(int id, int index) const;
    int FindComboBoxItem(int id, std::string_view text) const;
    void SelectComboBoxItem(int id, int index);
    int GetComboBoxSelection(int id) const;
    std::string GetComboBoxText(int id) const;
    void SetComboBoxText(int id, std::string_view text); // also selects the item with that text
    long GetComboBoxInt(int id) const;
    void SetComboBoxInt(int id, long value);
    void SelectComboBoxText(int id, int first, int last);  // both included
    void PasteComboBoxText(int id, std::string_view text); // replaces the selection, and is then selected

    // A row of tabs over a frame. The window shows and hides its own controls as the selection changes.
    void AddTabView(int id);
    void AddTabViewAt(int id, int x, int y, int width, int height);
    void SetTabSelectionCommand(int id, int command);
    void InsertTab(int id, const std::vector<std::string_view>& labels); // in front of those already there
    void InsertTabPage(int id, std::string_view label, int index);
    void RemoveTab(int id, int index);
    void RemoveAllTabs(int id);
    int GetTabCount(int id) const;
    int GetCurrentTab(int id) const;   // -1 without tabs
    void SelectTab(int id, int index); // the last one, for an index past the end
    std::string GetTabLabel(int id, int index) const;
};

} // namespace tolvane
