#include "gui/core/list_view_iterators.h"

#include "gui/widgets/list_view.h"
#include "gui/widgets/native_control.h"

namespace tolvane {

LVIterator::LVIterator(const LWindowBase& window, int listId)
{
    if (auto* list = FindControl<LNativeListView>(window, listId))
        m_list = list->Reference();
}

bool LVIterator::IsValid() const
{
    const auto list = m_list.lock();
    return list && m_index < list->RowCount();
}

LListViewSelectionIterator::LListViewSelectionIterator(const LWindowBase& window, int listId)
{
    if (auto* list = FindControl<LNativeListView>(window, listId)) {
        m_list = list->Reference();
        m_rowIds = list->SelectedRows();
    }
}

int LListViewSelectionIterator::GetRow() const
{
    const auto list = m_list.lock();
    const Row* row = list && IsValid() ? list->Rows().Find(m_rowIds[m_position]) : nullptr;
    return row ? row->Position() : -1;
}

} // namespace tolvane
