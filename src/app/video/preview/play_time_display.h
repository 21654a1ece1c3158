// The time that a player has reached, in figures that keep their place as they change.
#pragma once

#include "gui/paint/paint_control.h"

namespace tolvane {

class LPlayTimeDisplay : public LPaintControl {
public:
    void SetTime(int64_t time);
    int64_t GetTime() const { return m_time; }
    void Paint(LPaintContext& context) override;

private:
    int64_t m_time = 0;
};

} // namespace tolvane
