/*
 * Answers questions about a kind of disc from one table, with a row for each MediaType at the
 * index of its value. The lookups by type go through Row, so they agree on what an unknown value
 * means. A new type needs its row at the matching place.
 */
#include "burn/media_type.h"

#include <algorithm>
#include <array>

namespace tolvane {
namespace {

// Overwrite and EraseAndRewrite both count as rewritable; the queries below do not tell them
// apart.
enum class Writing { Never, Once, Overwrite, EraseAndRewrite };

struct MediaRow {
    std::string_view name;
    std::string_view code;
    MediaClass mediaClass;
    Writing writing;
};

// In the order of MediaType.
constexpr auto kMedia = std::to_array<MediaRow>({
    {"CD-R", "cdr", MediaClass::Cd, Writing::Once},
    {"CD-RW", "cdrw", MediaClass::Cd, Writing::EraseAndRewrite},
    {"CD-ROM", "cdrom", MediaClass::Cd, Writing::Never},
    {"DVD-R", "dvdr", MediaClass::Dvd, Writing::Once},
    {"DVD-RW", "dvdrw", MediaClass::Dvd, Writing::EraseAndRewrite},
    {"DVD-R DL", "dvdrdl", MediaClass::Dvd, Writing::Once},
    {"DVD+R", "dvdpr", MediaClass::Dvd, Writing::Once},
    {"DVD+R DL", "dvdprdl", MediaClass::Dvd, Writing::Once},
    {"DVD+RW", "dvdprw", MediaClass::Dvd, Writing::EraseAndRewrite},
    {"DVD+RW DL", "dvdprwdl", MediaClass::Dvd, Writing::EraseAndRewrite},
    {"DVD-RAM", "dvdram", MediaClass::Dvd, Writing::Overwrite},
    {"DVD-ROM", "dvdrom", MediaClass::Dvd, Writing::Never},
    {"HD-DVD-ROM", "hddvdrom", MediaClass::HdDvd, Writing::Never},
    {"HD-DVD-R", "hddvdr", MediaClass::HdDvd, Writing::Once},
    {"HD-DVD-RAM", "hddvdram", MediaClass::HdDvd, Writing::Overwrite},
    {"BD-ROM", "bdrom", MediaClass::BluRay, Writing::Never},
    {"BD-R", "bdr", MediaClass::BluRay, Writing::Once},
    {"BD-RE", "bdre", MediaClass::BluRay, Writing::EraseAndRewrite},
    {"Image File", "image", MediaClass::Cd, Writing::Never},
    {"No Disc", "none", MediaClass::Cd, Writing::Never},
});
// Catches a missing or surplus row, but not two rows that changed places. NoDisc is 19, so there
// must be 20.
static_assert(kMedia.size() == static_cast<size_t>(MediaType::NoDisc) + 1);

const MediaRow& Row(MediaType type)
{
    // A value past the end gives the last row, "No Disc": 25 becomes 19. A negative one turns into
    // a huge size_t and ends there too.
    return kMedia[std::min(static_cast<size_t>(type), kMedia.size() - 1)];
}

} // namespace

std::string_view GetMediaTypeName(MediaType type)
{
    return Row(type).name;
}

std::string_view GetMediaTypeCode(MediaType type)
{
    return Row(type).code;
}

MediaClass GetMediaTypeClass(MediaType type)
{
    return Row(type).mediaClass;
}

std::string_view GetMediaClassName(MediaClass mediaClass)
{
    constexpr std::array<std::string_view, 4> kNames = {"CD", "DVD", "HD DVD", "Blu-ray"};
    // The values of MediaClass, 0 to 3, are the indices, so the names must keep that order and the
    // argument must be one of the four.
    return kNames[static_cast<size_t>(mediaClass)];
}

bool IsWritableMedia(MediaType type)
{
    // False for the ROM kinds, and also for an image file and for no disc, whose rows say Never.
    return Row(type).writing != Writing::Never;
}

bool IsRewritableMedia(MediaType type)
{
    return Row(type).writing == Writing::Overwrite || Row(type).writing == Writing::EraseAndRewrite;
}

} // namespace tolvane
