// The kinds of disc that a drive can hold.
#pragma once

#include <string_view>

namespace tolvane {

enum class MediaType {
    CdR = 0,
    CdRw = 1,
    CdRom = 2,
    DvdR = 3,
    DvdRw = 4,
    DvdRDl = 5,
    DvdPlusR = 6,
    DvdPlusRDl = 7,
    DvdPlusRw = 8,
    DvdPlusRwDl = 9,
    DvdRam = 10,
    DvdRom = 11,
    HdDvdRom = 12,
    HdDvdR = 13,
    HdDvdRam = 14,
    BdRom = 15,
    BdR = 16,
    BdRe = 17,
    ImageFile = 18,
    NoDisc = 19,
};

enum class MediaClass { Cd = 0, Dvd = 1, HdDvd = 2, BluRay = 3 };

std::string_view GetMediaTypeName(MediaType type); // "DVD+R DL"
std::string_view GetMediaTypeCode(MediaType type); // "dvdprdl"
MediaClass GetMediaTypeClass(MediaType type);
std::string_view GetMediaClassName(MediaClass mediaClass);

// A disc that a recorder can write at least once.
bool IsWritableMedia(MediaType type);
// A disc that can be written again, and erased.
bool IsRewritableMedia(MediaType type);

} // namespace tolvane
