#include "gui/core/list_view_handlers.h"

#include "gui/cocoa/list_view.h"
#include "gui/cocoa/native_control.h"

namespace tolvane {

void LListViewDragHandler::Attach(LWindowBase& window, int listId)
{
    Detach();
    if (auto* list = FindControl<LCocoaListViewImpl>(window, listId)) {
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
