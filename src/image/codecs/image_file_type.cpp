/*
 * Derives an image type from a path's extension and decides from the type's number what can be
 * done with it. The file itself is never opened. The tests rely on the numeric order of
 * ImageFileType, so a new type's value matters.
 */
#include "image/codecs/image_file_type.h"

#include "base/path.h"

#include <utility>

namespace tolvane {
namespace {

using enum ImageFileType;

// Some extensions share a type, as .crw does with .cr2, and are then treated alike everywhere.
constexpr std::pair<std::string_view, ImageFileType> kExtensions[] = {
    {".bmp", Bmp},   {".dng", Dng},  {".heic", Heif}, {".heif", Heif}, {".ico", Ico},       {".jpg", Jpeg},
    {".jpeg", Jpeg}, {".jpe", Jpeg}, {".jfif", Jpeg}, {".pcx", Pcx},   {".png", Png},       {".pnm", Pnm},
    {".pbm", Pbm},   {".pgm", Pgm},  {".ppm", Ppm},   {".psd", Psd},   {".ras", SunRaster}, {".raw", Raw},
    {".cr2", Cr2},   {".crw", Cr2},  {".erf", Erf},   {".raf", Raf},   {".dcr", Dcr},       {".kdc", Dcr},
    {".mos", Mos},   {".mrw", Mrw},  {".nef", Nef},   {".nrw", Nef},   {".orf", Orf},       {".rw2", Rw2},
    {".pef", Pef},   {".ptx", Pef},  {".srw", Srw},   {".arw", Arw},   {".srf", Arw},       {".sr2", Arw},
    {".svg", Svg},   {".tga", Tga},  {".tif", Tiff},  {".tiff", Tiff}, {".wbmp", Wbmp},
};

} // namespace

ImageFileType GetImageTypeFromExtension(std::string_view path)
{
    for (const auto& [extension, type] : kExtensions) {
        if (HasExtension(path, extension))
            return type;
    }
    return Unknown;
}

// Dng, at 1, lies apart from the block of 16 to 28. A new raw type must be numbered inside that
// block or be named here.
bool IsCameraRawType(ImageFileType type)
{
    return type == Dng || (type >= Raw && type <= Arw);
}

bool IsImageTypeSupported(ImageFileType type, ImageAccess access)
{
    // Unknown is -1 and falls below the range. Camera raw types can be read but not written.
    return type >= Bmp && type <= Wbmp && (access == ImageAccess::Read || !IsCameraRawType(type));
}

bool CanLoadImageFile(std::string_view path)
{
    return IsImageTypeSupported(GetImageTypeFromExtension(path), ImageAccess::Read);
}

} // namespace tolvane
