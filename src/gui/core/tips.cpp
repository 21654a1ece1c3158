/*
 * Shows tips through a native widget that is created on first use and reused for as long as the
 * window stays the same. LToolTip keeps that widget beside a reference to its window, and Create
 * makes or replaces it. LWindowTips runs its bubble on one such LToolTip, while the lasting tips
 * of controls are left to Qt's own tool tips.
 */
#include "gui/core/tips.h"

#include "base/format.h"
#include "gui/widgets/native_control.h"
#include "gui/widgets/tip_window.h"

namespace tolvane {
namespace {

std::string WithTitle(std::string_view text, std::string_view title)
{
    return title.empty() ? std::string(text) : FormatString("%s\n%s", title, text);
}

} // namespace

LToolTip::~LToolTip()
{
    if (LNativeTooltip* tip = Tip()) {
        // Hiding takes effect at once, whereas deleteLater waits for the event loop.
        tip->hide();
        tip->deleteLater();
    }
}

void LToolTip::ShowText(const LWindowBase& window, std::string_view text, PixelPoint screenPoint)
{
    if (LNativeTooltip* tip = Create(window, text))
        tip->ShowAtScreenPoint({screenPoint.x, screenPoint.y});
}

void LToolTip::Hide()
{
    if (LNativeTooltip* tip = Tip())
        tip->hide();
}

std::string LToolTip::GetShownText() const
{
    return Tip() && Tip()->isVisible() ? FromQt(Tip()->Text()) : std::string();
}

LNativeTooltip* LToolTip::Tip() const
{
    // The window's view owns the tip, so m_tip must not be followed once the window is gone.
    return m_window.Get() ? m_tip : nullptr;
}

LNativeTooltip* LToolTip::Create(const LWindowBase& window, std::string_view text)
{
    using Shape = LNativeTooltip::Shape;
    if (!window.IsWindow())
        return nullptr;
    if (m_window.Get() != &window) {
        // Must come before m_window changes, because Hide finds the old tip through it. The old
        // widget is then left to the view that owns it.
        Hide();
        m_window = WindowRef(window);
        m_tip = new LNativeTooltip(window.GetView(), m_bubble ? Shape::Bubble : Shape::Plain);
    }
    m_tip->SetText(ToQt(text));
    return m_tip;
}

void LWindowTips::ShowBubbleTip(int id, std::string_view text, std::string_view title)
{
    // Done before the lookup, so that an id without a control still takes the previous bubble
    // away.
    HideBubbleTip();
    QWidget* control = GetControlHandle(id);
    if (LNativeTooltip* tip = control ? m_bubbleTip.Create(*this, WithTitle(text, title)) : nullptr)
        tip->ShowAtControl(control);
}

void LWindowTips::ShowBubbleTipAt(std::string_view text, PixelPoint screenPoint, std::string_view title)
{
    m_bubbleTip.ShowText(*this, WithTitle(text, title), screenPoint);
}

void LWindowTips::ShowCellBubbleTip(int id, const PixelRect& cell, std::string_view text, std::string_view title)
{
    if (ViewHandle control = GetControlHandle(id))
        ShowBubbleTipAt(text, ViewPointToScreen(control, {cell.x + cell.width / 2, cell.y + cell.height / 2}), title);
}

bool LWindowTips::IsBubbleTipAt(int id) const
{
    const LNativeTooltip* tip = m_bubbleTip.Tip();
    // A bubble shown at a point may have no control. Without the null test it would match an
    // unknown id, whose handle is null as well.
    return tip && tip->isVisible() && tip->Control() && tip->Control() == GetControlHandle(id);
}

void LWindowTips::ShowControlToolTip(LToolTip& tip, std::string_view text, PixelPoint point) const
{
    tip.ShowText(*this, text, ViewPointToScreen(GetView(), point));
}

void LWindowTips::SetControlToolTip(int id, std::string_view text, AcceleratorTable keys)
{
    if (QWidget* control = GetControlHandle(id))
        control->setToolTip(ToQtToolTip(WithShortcut(text, FindAcceleratorKey(keys, id))));
}

void LWindowTips::SetToolTips(std::span<const ControlToolTip> tips, AcceleratorTable keys)
{
    for (const ControlToolTip& tip : tips)
        SetControlToolTip(tip.id, tip.text, keys);
}

} // namespace tolvane
