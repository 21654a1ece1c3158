// The types of still-image files and their extensions.
#pragma once

#include <cstdint>
#include <string_view>

namespace tolvane {

enum class ImageFileType : int32_t {
    Unknown = -1,
    Bmp = 0,
    Dng = 1,
    Heif = 3,
    Ico = 4,
    Jpeg = 5,
    Pcx = 7,
    Png = 9,
    Pnm = 10,
    Pbm = 11,
    Pgm = 12,
    Ppm = 13,
    Psd = 14,
    SunRaster = 15,
    // Camera raw files, by their first extension.
    Raw = 16,
    Cr2 = 17,
    Erf = 18,
    Raf = 19,
    Dcr = 20,
    Mos = 21,
    Mrw = 22,
    Nef = 23,
    Orf = 24,
    Rw2 = 25,
    Pef = 26,
    Srw = 27,
    Arw = 28,
    Svg = 29,
    Tga = 30,
    Tiff = 31,
    Wbmp = 32,
};

enum class ImageAccess : int32_t { Read = 2, Write = 3 };

ImageFileType GetImageTypeFromExtension(std::string_view path);
bool IsCameraRawType(ImageFileType type);

// Every known type counts as readable, that is as a still image, although SVG files fail to load.
bool IsImageTypeSupported(ImageFileType type, ImageAccess access);
bool CanLoadImageFile(std::string_view path);

} // namespace tolvane
