// The strip along the bottom of the main window: up to eight texts side by side.
#pragma once

#include "gui/paint/gui_image.h"
#include "gui/paint/paint_control.h"

#include <array>

namespace tolvane {

struct LStatusBarPart {
    std::string text;
    std::string toolTip;
    int width = 2000;
    LGuiImage image;
    int command = kNoCommand; // sent by a click on the part
};

class LStatusBar : public LPaintControl {
public:
    static constexpr int kMostParts = 8;
    static constexpr int kRestOfBar = -1;

    // Adds the bar to the window as the control kStatusBarId, with one part, and places it.
    void Create(LWindow& window);

    // One part for each right edge; kRestOfBar gives a part all that is left, however wide the window becomes.
    void SetParts(std::span<const int> rightEdges);
    // A part beyond the last one in use comes into use, with all before it.
    void SetPartText(std::string_view text, int part);

    std::span<LStatusBarPart> GetParts() { return std::span(m_parts).first(m_partCount); }
    LRectangle GetPartRect(int part) const;

    void Paint(LPaintContext& context) override;
    AreaToolTip GetToolTipAt(int x, int y) const override;

protected:
    void OnLButtonUp(int x, int y) override;

private:
    // -1 beyond the last.
    int PartAt(int x) const;

    std::array<LStatusBarPart, kMostParts> m_parts;
    int m_partCount = 1;
};

} // namespace tolvane
