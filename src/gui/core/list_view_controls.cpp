#include "gui/core/list_view_controls.h"

#include "gui/core/list_view_iterators.h"
#include "gui/widgets/list_header.h"
#include "gui/widgets/list_view.h"
#include "gui/widgets/native_control.h"
#include "gui/widgets/qt_paint.h"

#include <climits>

namespace tolvane {
namespace {

LNativeListView* GetListViewOf(const LWindowBase& window, int id)
{
    return FindControl<LNativeListView>(window, id);
}

Row* FindRow(const LWindowBase& window, int id, int row)
{
    const auto* list = GetListViewOf(window, id);
    return list ? list->RowAt(row) : nullptr;
}

} // namespace

void LListViewControls::AddListView(int id, const LListFlags& flags, int x, int y, int width, int height)
{
    AddControl<LNativeListView>(*this, id, {x, y, width, height}, flags);
}

void LListViewControls::AddListViewDefault(int id, const LListFlags& flags)
{
    AddControl<LNativeListView>(*this, id, kUnplacedRect, flags);
}

void LListViewControls::SetListViewColumns(int id, const Columns& columns, std::string_view section)
{
    if (auto* list = GetListViewOf(*this, id))
        list->SetColumns(columns, section);
}

void LListViewControls::SetListViewColumnsWithHandlers(int id, const Columns& columns,
                                                       LListViewExtColumnHandler& handler,
                                                       const std::vector<LVExtCol>& kinds, std::string_view section)
{
    SetListViewColumns(id, columns, section);
    SetListExtendedColumns(id, handler, kinds);
    for (const LVExtCol& entry : kinds) {
        if (entry.kind == LVColumnKind::PullDown || entry.kind == LVColumnKind::ComboBox)
            SetListDropDownColumns(id, handler, {entry.column});
    }
}

void LListViewControls::SetListExtendedColumns(int id, LListViewExtColumnHandler& handler,
                                               const std::vector<LVExtCol>& kinds)
{
    if (auto* list = GetListViewOf(*this, id)) {
        list->GetHandlers().cells = &handler;
        for (const LVExtCol& entry : kinds)
            list->SetColumnKind(entry.column, entry.kind);
    }
}

void LListViewControls::SetListDropDownColumns(int id, LListViewDropDownHandler& handler,
                                               const std::vector<int>& columns)
{
    if (auto* list = GetListViewOf(*this, id)) {
        list->GetHandlers().dropDown = &handler;
        for (const int column : columns)
            list->SetColumnKind(column, LVColumnKind::PullDown);
    }
}

void LListViewControls::SaveListColumnWidths(int id, std::string_view section) const
{
    if (const auto* list = GetListViewOf(*this, id))
        list->Header().SaveWidths(section);
}

void LListViewControls::DestroyListViewManager(int id)
{
    if (auto* list = GetListViewOf(*this, id))
        list->Clear();
}

void LListViewControls::ResizeListViewColumns(int id, int count, int stretched, int minimumWidth)
{
    if (auto* list = GetListViewOf(*this, id))
        list->StretchColumn(count, stretched, minimumWidth);
}

void LListViewControls::SetListCheckboxColumn(int id)
{
    if (auto* list = GetListViewOf(*this, id))
        list->Model().EnableCheckBoxes([list] { RaiseCommand(list, CommandKey::Change); });
}

void LListViewControls::SetListColumnEditable(int id, int column, bool editable)
{
    if (auto* list = GetListViewOf(*this, id))
        list->Model().SetColumnEditable(column, editable);
}

void LListViewControls::ShowListColumn(int id, int column, bool show)
{
    if (auto* list = GetListViewOf(*this, id))
        list->ShowColumn(column, show);
}

void LListViewControls::SetListDefaultText(int id, std::string_view text)
{
    if (auto* list = GetListViewOf(*this, id))
        list->SetDefaultText(ToQt(text));
}

void LListViewControls::SetListBackgroundImage(int id, ImageId image)
{
    if (auto* list = GetListViewOf(*this, id))
        list->SetBackgroundImage(LGuiImage(image));
}

void LListViewControls::SetListBackgroundColor(int id, LGuiColor color)
{
    if (auto* list = GetListViewOf(*this, id)) {
        QPalette palette = list->palette();
        palette.setColor(QPalette::Base, ToQColor(color));
        list->setPalette(palette);
    }
}

void LListViewControls::SetListImages(int id, const std::vector<ImageId>& images)
{
    if (auto* list = GetListViewOf(*this, id))
        list->AddImages(images);
}

int LListViewControls::AddListRow(int id, std::string_view text, int imageIndex, LItemData data)
{
    return InsertListRow(id, INT_MAX, text, imageIndex, data);
}

int LListViewControls::AddListRowTexts(int id, const std::vector<std::string_view>& texts)
{
    auto* list = GetListViewOf(*this, id);
    return list && !texts.empty() ? list->AddRow(INT_MAX, {std::vector<std::string>(texts.begin(), texts.end())}) : -1;
}

int LListViewControls::InsertListRow(int id, int row, std::string_view text, int imageIndex, LItemData data)
{
    auto* list = GetListViewOf(*this, id);
    return list ? list->AddRow(row, {{std::string(text)}, data, imageIndex}) : -1;
}

void LListViewControls::DeleteListRow(int id, int row)
{
    if (auto* list = GetListViewOf(*this, id))
        list->DeleteRow(list->IdAt(row));
}

void LListViewControls::DeleteListRowAtIterator(int id, const LVIterator& iterator)
{
    DeleteListRow(id, iterator.GetIndex());
}

void LListViewControls::DeleteAllListRows(int id)
{
    if (auto* list = GetListViewOf(*this, id))
        list->DeleteAllRows();
}

int LListViewControls::GetListRowCount(int id) const
{
    const auto* list = GetListViewOf(*this, id);
    return list ? list->RowCount() : 0;
}

void LListViewControls::SetListItemText(int id, int row, int column, std::string_view text)
{
    if (Row* found = FindRow(*this, id, row))
        GetListViewOf(*this, id)->SetCellText(*found, column, text);
}

std::string LListViewControls::GetListCellText(int id, int row, int column) const
{
    const Row* found = FindRow(*this, id, row);
    return found ? GetListViewOf(*this, id)->CellText(*found, column) : std::string();
}

void LListViewControls::SetListItemData(int id, int row, LItemData data)
{
    if (Row* found = FindRow(*this, id, row))
        found->content.data = data;
}

LItemData LListViewControls::GetListItemData(int id, int row) const
{
    const Row* found = FindRow(*this, id, row);
    return found ? found->content.data : 0;
}

int LListViewControls::FindListRowWithText(int id, std::string_view text, const LListSearch& search) const
{
    const QString wanted = ToQt(text);
    const Qt::CaseSensitivity sensitivity = search.ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int row = search.startRow; const Row* candidate = FindRow(*this, id, row); ++row) {
        for (const int column : search.columns) {
            const QString cell = ToQt(candidate->content.Text(column));
            if (search.byPrefix ? cell.startsWith(wanted, sensitivity) : cell.compare(wanted, sensitivity) == 0)
                return row;
        }
    }
    return -1;
}

int LListViewControls::FindListRowWithData(int id, LItemData data, int startRow) const
{
    for (int row = startRow; const Row* candidate = FindRow(*this, id, row); ++row) {
        if (candidate->content.data == data)
            return row;
    }
    return -1;
}

PixelRect LListViewControls::GetListCellRect(int id, int row, int column) const
{
    const Row* found = FindRow(*this, id, row);
    return found ? FromQt(GetListViewOf(*this, id)->CellRect(*found, column)) : PixelRect();
}

void LListViewControls::SelectAllListRows(int id)
{
    if (auto* list = GetListViewOf(*this, id))
        list->selectAll();
}

void LListViewControls::SelectListRow(int id, int row)
{
    if (auto* list = GetListViewOf(*this, id); list && row < list->RowCount())
        list->SelectRow(list->IdAt(row));
}

int LListViewControls::GetListSelectedRow(int id) const
{
    const auto* list = GetListViewOf(*this, id);
    return list ? list->FirstSelectedRow() : -1;
}

int LListViewControls::GetListSelectedCount(int id) const
{
    const auto* list = GetListViewOf(*this, id);
    return list ? list->SelectedCount() : 0;
}

void LListViewControls::SetListRowCheck(int id, int row, bool checked)
{
    if (Row* found = FindRow(*this, id, row))
        GetListViewOf(*this, id)->Model().SetChecked(*found, checked);
}

bool LListViewControls::IsListRowChecked(int id, int row) const
{
    const Row* found = FindRow(*this, id, row);
    return found && found->content.checked;
}

void LListViewControls::EditListSelectedRow(int id, int column)
{
    if (auto* list = GetListViewOf(*this, id))
        list->EditCell(list->IdAt(list->FirstSelectedRow()), column);
}

void LListViewControls::BeginListUpdate(int id)
{
    if (auto* list = GetListViewOf(*this, id))
        list->BeginUpdates();
}

void LListViewControls::EndListUpdate(int id)
{
    if (auto* list = GetListViewOf(*this, id))
        list->EndUpdates();
}

void LListViewControls::SetListSelectionCommand(int id, int command)
{
    SetControlCommand(id, CommandKey::Selection, command);
}

void LListViewControls::SetListDoubleClickCommand(int id, int command)
{
    SetControlCommand(id, CommandKey::DoubleClick, command);
}

void LListViewControls::SetListCheckChangeCommand(int id, int command)
{
    SetControlCommand(id, CommandKey::Change, command);
}

void LListViewControls::SetListCommandForKey(int id, int command)
{
    SetControlCommand(id, CommandKey::ContextMenu, command);
}

void LListViewControls::SetListEditHandler(int id, LListViewLabelEditHandler* handler)
{
    if (auto* list = GetListViewOf(*this, id))
        list->GetHandlers().labelEdit = handler;
}

void LListViewControls::SetListSorter(int id, LListViewSorter* sorter)
{
    if (auto* list = GetListViewOf(*this, id)) {
        list->GetHandlers().sorter = sorter;
        list->MakeHeaderSortable();
    }
}

} // namespace tolvane
