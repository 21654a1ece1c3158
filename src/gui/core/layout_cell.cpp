#include "gui/core/layout_cell.h"

#include "gui/core/window_base.h"

namespace tolvane {

double GetInitialLevel(int width)
{
    struct Step {
        int mostCharacters;
        double level;
    };
    constexpr Step kSteps[] = {{30, kLeastDetail}, {60, 0.6}, {100, 1.0}, {125, 1.25}};
    for (const Step& step : kSteps) {
        if (width / kCharWidth <= step.mostCharacters)
            return step.level;
    }
    return 1.5;
}

void LGUILayoutCell::MeasureToFit(int width, double initialLevel)
{
    for (double current = initialLevel;; current = level) {
        Measure(current);
        if (minWidth <= width || level >= current)
            break;
    }
    MeasureHeight(width);
}

void LGUILayoutControlCell::Arrange(LWindowBase& window, const PixelRect& rect)
{
    window.MoveControl(m_id, rect);
}

void LGUILayoutControlCell::Show(LWindowBase& window, bool show)
{
    window.ShowControl(m_id, show);
}

bool LGUILayoutControlCell::IsVisible(const LWindowBase& window) const
{
    return window.IsControlVisible(m_id);
}

void LGUILayoutControlCell::CollectCells(int id, std::vector<LGUILayoutCell*>& cells)
{
    if (id == m_id)
        cells.push_back(this);
}

void LGUILayoutControlPairCell::Arrange(LWindowBase& window, const PixelRect& rect)
{
    window.MoveControl(GetControlId(), rect.x, rect.y, rect.width, CharsHigh(1.29));
}

void LGUILayoutControlPairCell::Show(LWindowBase& window, bool show)
{
    window.ShowControlRange(GetControlId(), GetControlId() + 1, show);
}

bool LGUILayoutControlPairCell::IsVisible(const LWindowBase& window) const
{
    return window.IsControlVisible(GetControlId()) && window.IsControlVisible(GetControlId() + 1);
}

void LGUILayoutFieldCell::Arrange(LWindowBase& window, const PixelRect& rect)
{
    window.MoveControl(GetControlId(), rect.x, rect.y + 1, rect.width, kLineHeight);
}

} // namespace tolvane
