// The television system and the shape of the picture, which are the same throughout a disc.
#pragma once

#include "video/input/video_stream.h"
#include "video/output/encoders/mpeg2_video_encoder.h"
#include "video/output/video_output_settings.h"

namespace tolvane {

struct DvdPictureFormat {
    static constexpr int kWidth = kDvdPictureWidth;
    static constexpr int kFirstButtonLine = 2; // sub-pictures start here

    bool pal = false;
    bool wideScreen = false;

    static DvdPictureFormat Of(const LVideoOutputSettings& settings)
    {
        return {settings.vob.pal, settings.vob.wideScreen};
    }
    static DvdPictureFormat Load(const std::string& settingsSection);

    int GetHeight() const { return pal ? kPalPictureHeight : kNtscPictureHeight; }
    double GetFrameRate() const { return pal ? kPalFrameRate : kNtscFrameRate; }

    // The width in square pixels, in which menus are laid out.
    int GetCanvasWidth() const { return wideScreen ? GetHeight() * 16 / 9 : GetHeight() * 4 / 3; }

    // What the MPEG-2 encoder is given.
    LVideoStreamFormat GetStreamFormat() const;
};

} // namespace tolvane
