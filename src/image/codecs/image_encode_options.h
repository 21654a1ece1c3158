// What the image writers can be told. Each reads only its own fields.
#pragma once

#include "image/buffer/pixel_format.h"

#include <optional>

namespace tolvane {

enum class BmpDepth : int32_t { Rgb565 = 0, Bgr24 = 1, Bgra = 2 };

// The files "P1" to "P6".
enum class PnmForm : int32_t { TextBitmap = 0, TextGrey, TextColor, Bitmap, Grey, Color };

// The pictures of an icon, by side and bits per pixel.
enum IcoEntry : uint32_t {
    kIco16x4 = 1,
    kIco16x8 = 2,
    kIco16x32 = 4,
    kIco32x4 = 8,
    kIco32x8 = 16,
    kIco32x32 = 32,
    kIco48x4 = 64,
    kIco48x8 = 128,
    kIco48x32 = 256,
    kIco256x32 = 512,
    kIco24x4 = 1024,
    kIco24x8 = 2048,
    kIco24x32 = 4096,
};

struct LImageQuality {
    bool best = false; // stands for quality 100
    int quality = 90;
};

struct ImageEncodeOptions {
    uint32_t icoEntries = kIco16x4 | kIco32x8 | kIco48x32;
    int jpegQuality = 100;
    BmpDepth bmpDepth = BmpDepth::Bgra;
    Argb bmpBackground = kOpaqueWhite;   // shows through where the depth has no alpha
    bool keepAlpha = true;               // PNG and TIFF
    std::optional<Argb> alphaBackground; // without keepAlpha, as for FlattenAlpha
    PnmForm pnmForm = PnmForm::Color;    // whatever the extension
    int pnmThreshold = 32;               // grey levels below it are black in a bitmap
    LImageQuality heifQuality;
};

} // namespace tolvane
