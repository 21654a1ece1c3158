// List views: tables whose cells hold a text, and whose rows hold an image, a check box and a value of the caller's.
#pragma once

#include "gui/core/item_data.h"
#include "gui/core/list_view_handlers.h"
#include "gui/core/text_alignment.h"
#include "gui/core/window_base.h"
#include "gui/paint/color.h"
#include "gui/paint/image_ids.h"

#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

class LVIterator;

struct LListFlags {
    bool sortableHeader = false;
    bool editable = false; // the first column can be edited in place
    bool singleSelection = false;
    bool selectionRequired = false; // the user cannot clear it
    bool noHorizontalScroller = false;
};

// One entry of a column table.
struct LVColDynamicGlobal {
    std::string title;
    int minimumCharacters = 0;
    LTextAlignment alignment = LTextAlignment::Left;
    bool resizable = false; // takes a share of the list's free width
};

enum class LVColumnKind { Plain = 0, PullDown = 1, ComboBox = 2, Editable = 3, Clickable = 4 };

struct LVExtCol {
    int column = 0;
    LVColumnKind kind = LVColumnKind::Plain;
};

struct LListSearch {
    std::vector<int> columns{0};
    int startRow = 0;
    bool byPrefix = false;
    bool ignoreCase = false;
};

// Rows are numbered from 0 as they are shown; columns as in the column table, whether hidden or not.
class LListViewControls : public virtual LWindowBase {
public:
    using Columns = std::vector<LVColDynamicGlobal>;

    void AddListView(int id, const LListFlags& flags, int x, int y, int width, int height);
    void AddListViewDefault(int id, const LListFlags& flags);

    // A list takes rows once it has columns. A settings section supplies the widths that SaveListColumnWidths stored.
    void SetListViewColumns(int id, const Columns& columns, std::string_view section = {});
    void SetListViewColumnsWithHandlers(int id, const Columns& columns, LListViewExtColumnHandler& handler,
                                        const std::vector<LVExtCol>& kinds, std::string_view section = {});
    void SetListExtendedColumns(int id, LListViewExtColumnHandler& handler, const std::vector<LVExtCol>& kinds);
    void SetListDropDownColumns(int id, LListViewDropDownHandler& handler, const std::vector<int>& columns);
    void SaveListColumnWidths(int id, std::string_view section) const;
    // Drops the list's rows, columns, commands and handlers.
    void DestroyListViewManager(int id);

    // Column `stretched` takes the width that the others among the first `count` leave, but no less than
    // `minimumWidth`.
    void ResizeListViewColumns(int id, int count, int stretched, int minimumWidth);
    void SetListCheckboxColumn(int id);
    void SetListColumnEditable(int id, int column, bool editable);
    void ShowListColumn(int id, int column, bool show);
    void SetListDefaultText(int id, std::string_view text); // shown while the list is empty
    void SetListBackgroundImage(int id, ImageId image);     // likewise
    void SetListBackgroundColor(int id, LGuiColor color);
    void SetListImages(int id, const std::vector<ImageId>& images); // appends to what image indexes refer to

    // Each returns the new row, or -1. Rows that were selected stay selected.
    int AddListRow(int id, std::string_view text, int imageIndex = -1, LItemData data = 0);
    int AddListRowTexts(int id, const std::vector<std::string_view>& texts);
    int InsertListRow(int id, int row, std::string_view text, int imageIndex = -1, LItemData data = 0);
    int InsertListRowAt(int id, int row, std::string_view text) { return InsertListRow(id, row, text, 0, 0); }
    void DeleteListRow(int id, int row);
    // The iterator is left on the row that followed.
    void DeleteListRowAtIterator(int id, const LVIterator& iterator);
    void DeleteAllListRows(int id);
    int GetListRowCount(int id) const;

    void SetListItemText(int id, int row, int column, std::string_view text);
    void SetListRowText(int id, int row, std::string_view text) { SetListItemText(id, row, 0, text); }
    std::string GetListCellText(int id, int row, int column) const; // while it is edited, the text being typed
    std::string GetListItemText(int id, int row) const { return GetListCellText(id, row, 0); }
    void SetListItemData(int id, int row, LItemData data);
    LItemData GetListItemData(int id, int row) const;
    // The first row from `startRow` on that matches, or -1.
    int FindListRowWithText(int id, std::string_view text, const LListSearch& search = {}) const;
    int FindListRowWithData(int id, LItemData data, int startRow = 0) const;
    // From the top-left corner of the list control.
    PixelRect GetListCellRect(int id, int row, int column) const;

    void SelectAllListRows(int id);
    void DeselectAllListRows(int id) { SelectListRow(id, -1); }
    void SelectListRow(int id, int row);  // alone, and scrolled into view
    int GetListSelectedRow(int id) const; // the first, or -1
    int GetListSelectedCount(int id) const;
    void SetListRowCheck(int id, int row, bool checked); // sends no command
    bool IsListRowChecked(int id, int row) const;
    void EditListSelectedRow(int id, int column);

    // Suspends drawing; the calls nest.
    void BeginListUpdate(int id);
    void EndListUpdate(int id);

    void SetListSelectionCommand(int id, int command);   // sent at once, whether the user or a call changed it
    void SetListDoubleClickCommand(int id, int command); // posted
    void SetListCheckChangeCommand(int id, int command);
    void SetListCommandForKey(int id, int command); // sent on a right click
    void SetListEditHandler(int id, LListViewLabelEditHandler* handler);
    void SetListSorter(int id, LListViewSorter* sorter); // also makes the header sortable
};

} // namespace tolvane
