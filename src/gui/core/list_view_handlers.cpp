#include "gui/core/list_view_handlers.h"

#include "gui/widgets/list_view.h"
#include "gui/widgets/native_control.h"

namespace tolvane {

void LListViewDragHandler::Attach(LWindowBase& window, int listId)
{
    Detach();
    if (auto* list = FindControl<LNativeListView>(window, listId)) {
        list->GetHandlers().drag = this;
        m_dragList = list->Reference();
    }
}

void LListViewDragHandler::Detach()
{
    ResetListDraggingSession();
    if (const auto list = std::exchange(m_dragList, {}).lock())
        list->GetHandlers().drag = nullptr;
}

void LListViewDragHandler::ResetListDraggingSession()
{
    if (const auto list = m_dragList.lock())
        list->ResetDraggingSession();
}

} // namespace tolvane
