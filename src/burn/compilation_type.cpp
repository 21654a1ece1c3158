/*
 * Answers what a kind of disc is called and how it is written, from one constant table with a row
 * per kind. The four getters each look up the row and return one column of it. The compatibility
 * test takes the class from the same table and compares it with that of the medium.
 */
#include "burn/compilation_type.h"

#include <algorithm>
#include <array>

namespace tolvane {
namespace {

struct CompilationRow {
    CompilationType type;
    // The texts are literals, so the views that the getters return stay valid as long as the
    // program runs.
    std::string_view name;
    std::string_view tag;
    MediaClass mediaClass;
    DiscFileSystems fileSystems;
};

// Fields that are not named keep their defaults, so this set has no UDF.
constexpr DiscFileSystems kIso{.iso9660 = true, .joliet = true};
constexpr DiscFileSystems kUdf102{.udf = UdfRevision::V102};
constexpr DiscFileSystems kUdf250{.udf = UdfRevision::V250};
// Unlike the hybrid sets, this one has no Joliet names beside ISO 9660.
constexpr DiscFileSystems kUdfBridge{.iso9660 = true, .udf = UdfRevision::V102};
constexpr DiscFileSystems kHybrid102{.iso9660 = true, .joliet = true, .udf = UdfRevision::V102};
constexpr DiscFileSystems kHybrid250{.iso9660 = true, .joliet = true, .udf = UdfRevision::V250};

// The first row also serves the numbers that have none.
constexpr auto kCompilations = std::to_array<CompilationRow>({
    {CompilationType::DataCdIso, "CD (ISO)", "data", MediaClass::Cd, kIso},
    {CompilationType::DataCdUdf, "CD (UDF)", "data", MediaClass::Cd, kUdf102},
    {CompilationType::DataCdHybrid, "CD (Hybrid)", "data", MediaClass::Cd, kHybrid102},
    {CompilationType::DataDvdIso, "DVD (ISO)", "data", MediaClass::Dvd, kIso},
    {CompilationType::DataDvdUdf, "DVD (UDF)", "data", MediaClass::Dvd, kUdf102},
    {CompilationType::DataDvdHybrid, "DVD (Hybrid)", "data", MediaClass::Dvd, kHybrid102},
    {CompilationType::DataHdDvdIso, "HD DVD (ISO)", "data", MediaClass::HdDvd, kIso},
    {CompilationType::DataHdDvdUdf, "HD DVD (UDF)", "data", MediaClass::HdDvd, kUdf102},
    {CompilationType::DataHdDvdHybrid, "HD DVD (Hybrid)", "data", MediaClass::HdDvd, kHybrid102},
    {CompilationType::DataBluRayIso, "Blu-ray (ISO)", "data", MediaClass::BluRay, kIso},
    {CompilationType::DataBluRayUdf, "Blu-ray (UDF)", "data", MediaClass::BluRay, kUdf250},
    {CompilationType::DataBluRayHybrid, "Blu-ray (Hybrid)", "data", MediaClass::BluRay, kHybrid250},
    {CompilationType::AudioCd, "Audio CD", "audio", MediaClass::Cd, kIso},
    {CompilationType::VideoDvd, "Video DVD", "video", MediaClass::Dvd, kUdfBridge},
    {CompilationType::VideoBluRay, "Video Blu-ray", "video", MediaClass::BluRay, kUdf250},
    {CompilationType::IsoDisc, "ISO Disc", "data", MediaClass::Cd, kIso},
    {CompilationType::Mp3Cd, "MP3 CD", "mp3", MediaClass::Cd, kIso},
    {CompilationType::Mp3Dvd, "MP3 DVD", "mp3", MediaClass::Dvd, kIso},
});

const CompilationRow& Row(CompilationType type)
{
    // A number without a row, such as 4, finds nothing and gets the first row, "CD (ISO)", so the
    // reference is valid for any value cast to the enum.
    const auto* row = std::ranges::find(kCompilations, type, &CompilationRow::type);
    return row != kCompilations.end() ? *row : kCompilations.front();
}

} // namespace

std::string_view GetCompilationTypeName(CompilationType type)
{
    return Row(type).name;
}

std::string_view GetCompilationTypeTag(CompilationType type)
{
    return Row(type).tag;
}

MediaClass GetCompilationMediaClass(CompilationType type)
{
    return Row(type).mediaClass;
}

DiscFileSystems GetCompilationFileSystems(CompilationType type)
{
    return Row(type).fileSystems;
}

// The row of IsoDisc says Cd, so without its exception an image would be refused on a writable
// DVD. An unlisted number is treated as a CD, after the first row.
bool IsMediaCompatible(MediaType media, CompilationType type)
{
    return IsWritableMedia(media) &&
           (type == CompilationType::IsoDisc || GetMediaTypeClass(media) == GetCompilationMediaClass(type));
}

} // namespace tolvane
