/*
 * Runs the picture decoders on raw bytes in memory, with one target for each listed format. The
 * format is bound when the target is made, not taken from the input, and each run decodes into a
 * new image.
 */
#include "image/codecs/image_file.h"
#include "tests/fuzz/fuzz_target.h"

namespace tolvane::fuzz {
namespace {

Target Decoder(ImageFileType type)
{
    return [type](ByteSpan input) {
        LImageBuffer image;
        DecodeImageMemory(image, input, type);
    };
}

} // namespace

Targets ImageTargets()
{
    return {
        {"bmp", Decoder(ImageFileType::Bmp)},   {"ico", Decoder(ImageFileType::Ico)},
        {"pcx", Decoder(ImageFileType::Pcx)},   {"pnm", Decoder(ImageFileType::Pnm)},
        {"psd", Decoder(ImageFileType::Psd)},   {"sun-raster", Decoder(ImageFileType::SunRaster)},
        {"tga", Decoder(ImageFileType::Tga)},   {"wbmp", Decoder(ImageFileType::Wbmp)},
        {"jpeg", Decoder(ImageFileType::Jpeg)}, // its scans are counted before the system's library decodes it
    };
}

} // namespace tolvane::fuzz
