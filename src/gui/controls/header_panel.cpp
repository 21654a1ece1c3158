#include "gui/controls/header_panel.h"

#include "gui/paint/control_font.h"

namespace tolvane {

void LHeaderPanel::OnInit()
{
    AddStaticTextAligned(m_headerId, m_title, {.alignment = LTextAlignment::Centre});
    ApplyGuiFontToView(GetControlHandle(m_headerId), LGuiFont::CreateSystemRelative(1, {.bold = true}));
    Setup();
}

void LHeaderPanel::ArrangeLayout(const PixelRect& rect)
{
    constexpr int kHeaderHeight = CharsHigh(2);
    MoveControl(m_headerId, rect.x, rect.y + (kHeaderHeight - kLineHeight) / 2, rect.width, kLineHeight);
    ArrangeBelowHeader({rect.x, rect.y + kHeaderHeight, rect.width, rect.height - kHeaderHeight});
}

} // namespace tolvane
