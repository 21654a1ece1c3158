// The television system and the shape of the picture, which are the same throughout a disc.
#pragma once

#include "image/buffer/rectangle.h"

#include <string>

namespace tolvane {

struct DvdPictureFormat {
    static constexpr int kWidth = 720;
    static constexpr int kFirstButtonLine = 2; // sub-pictures start here

    bool pal = false;
    bool wideScreen = false;

    static DvdPictureFormat Load(const std::string& settingsSection);

    int GetHeight() const { return pal ? 576 : 480; }
    double GetFrameRate() const { return pal ? 25 : 30000.0 / 1001; }
    int GetFrameTicks() const { return pal ? 3600 : 3003; } // of the 90 kHz clock

    // The width in square pixels, in which menus are laid out.
    int GetCanvasWidth() const { return wideScreen ? GetHeight() * 16 / 9 : GetHeight() * 4 / 3; }
};

} // namespace tolvane
