// Floating texts: the tips of controls under the pointer, plain tips at a point, and bubbles that point at a fault.
// Plain tips and bubbles go after ten seconds, at the next click, or when their window is deactivated.
#pragma once

#include "gui/core/key.h"
#include "gui/core/window_base.h"

#include <span>
#include <string>
#include <string_view>

namespace tolvane {

class LNativeTooltip;

// Holds one tip, which is made when it is first needed.
class LToolTip {
public:
    LToolTip() = default;
    LToolTip(const LToolTip&) = delete;
    LToolTip& operator=(const LToolTip&) = delete;
    ~LToolTip();

    void ShowText(const LWindowBase& window, std::string_view text, PixelPoint screenPoint);
    void Hide();
    // Empty while the tip is hidden.
    std::string GetShownText() const;

private:
    friend class LWindowTips;

    LNativeTooltip* Tip() const;
    LNativeTooltip* Create(const LWindowBase& window, std::string_view text);

    WindowRef m_window; // whose view owns the tip
    LNativeTooltip* m_tip = nullptr;
    bool m_bubble = false;
};

struct ControlToolTip {
    int id = 0;
    std::string_view text;
};

class LWindowTips : public virtual LWindowBase {
public:
    // A window shows one bubble at a time. The title, if any, is its first line.
    void ShowBubbleTip(int id, std::string_view text, std::string_view title = {});
    void ShowBubbleTipAt(std::string_view text, PixelPoint screenPoint, std::string_view title = {});
    // At the middle of a rectangle that GetListCellRect or GetTreeItemRect gave for this control.
    void ShowCellBubbleTip(int id, const PixelRect& cell, std::string_view text, std::string_view title = {});
    void HideBubbleTip() { m_bubbleTip.Hide(); }
    bool IsBubbleTipAt(int id) const;
    std::string GetBubbleTipText() const { return m_bubbleTip.GetShownText(); }

    // Shows a plain tip at a point of this window.
    void ShowControlToolTip(LToolTip& tip, std::string_view text, PixelPoint point) const;

    // Where the table has a key for the control's id, that key follows the text in brackets.
    void SetControlToolTip(int id, std::string_view text, AcceleratorTable keys = {});
    void SetToolTips(std::span<const ControlToolTip> tips, AcceleratorTable keys = {});

protected:
    LWindowTips() { m_bubbleTip.m_bubble = true; }

private:
    LToolTip m_bubbleTip;
};

} // namespace tolvane
