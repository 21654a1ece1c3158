// Paints behind the controls of a window.
#pragma once

#include "gui/core/window_base.h"
#include "gui/paint/gui_image.h"
#include "gui/paint/paint_context.h"

#include <functional>

namespace tolvane {

// Transparent until it is given a look. It paints from Attach until it is destroyed.
class LViewBackground {
public:
    LViewBackground() = default;
    LViewBackground(const LViewBackground&) = delete;
    LViewBackground& operator=(const LViewBackground&) = delete;
    ~LViewBackground() { Detach(); }

    void Attach(LWindowBase& window);
    void Detach();

    void SetColor(LGuiColorAlpha color);
    void SetGradient(LGuiColor from, LGuiColor to, GradientDirection direction);
    // Stretched over the whole window.
    void SetImage(const LGuiImage& image);

private:
    using Look = std::function<void(LPaintContext&, const LRectangle&)>;

    void SetLook(Look look);

    WindowRef m_window;
    Look m_look;
};

} // namespace tolvane
