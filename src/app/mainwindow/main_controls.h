// The controls of the main window below its toolbar: making them, placing them, and showing its state in them.
#pragma once

#include "app/compilation/disc_figures.h"
#include "app/mainwindow/control_states.h"
#include "app/mainwindow/logo_control.h"
#include "gui/controls/capacity_bar.h"
#include "gui/core/button_controls.h"

namespace tolvane {

class LMainWindow;

class MainControls {
public:
    explicit MainControls(LMainWindow& window) : m_window(window) {}

    // All but the two views of the compilation, which are placed here too.
    void Create();
    void Arrange(const PixelRect& area, CompilationType type);

    // Captions, tips, check marks and the toolbar's tab.
    void ShowDiscType(CompilationType type);

    void ShowStates(const WindowFacts& facts);
    void ShowFigures(const DiscFigures& figures);
    void ShowPlayTime(int64_t positionMs);
    void ShowNormalizeLevel(int level);

private:
    void AddToolButton(int id, std::string_view caption, ImageId image, const LGuiFont& font);
    int GetToolButtonWidth(int id, std::string_view caption) const;
    int ArrangeOptionRow(const PixelRect& area, CompilationType type);
    int ArrangeBottom(const PixelRect& area);

    LMainWindow& m_window;
    LCoolButtonContainer m_buttons;
    LCapacityBar m_capacityBar;
    LQorLogoBackgroundControl m_logo;
};

} // namespace tolvane
