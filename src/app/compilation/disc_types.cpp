/*
 * Sorts disc types into kinds, translates data types to and from a pair of media class and file
 * system, and finds the setting that holds a type's label. One table of four classes by three file
 * systems serves the translation in both directions. The check for compilable types rests on it: a
 * data type that does not survive the round trip is not in the table.
 */
#include "app/compilation/disc_types.h"

#include "base/settings.h"

#include <algorithm>
#include <array>

namespace tolvane {
namespace {

using enum CompilationType;

// By media class, then by file system.
constexpr std::array<std::array<CompilationType, 3>, 4> kDataTypes = {{
    {DataCdIso, DataCdHybrid, DataCdUdf},
    {DataDvdIso, DataDvdHybrid, DataDvdUdf},
    {DataHdDvdIso, DataHdDvdHybrid, DataHdDvdUdf},
    {DataBluRayIso, DataBluRayHybrid, DataBluRayUdf},
}};

std::optional<TextSetting> GetLabelSetting(CompilationType type)
{
    struct Row {
        CompilationType type;
        std::string_view name;
        std::string_view fallback;
    };
    static constexpr Row kRows[] = {
        {VideoDvd, "VideoDVD", "DVDVideo"}, {VideoBluRay, "VideoBD", "BDVideo"}, {DataCdIso, "DataCD", "CDData"},
        {DataDvdIso, "DataDVD", "DVDData"}, {DataBluRayIso, "DataBD", "BDData"}, {Mp3Cd, "MP3CD", "CDMP3"},
        {Mp3Dvd, "MP3DVD", "DVDMP3"},
    };
    // The three file systems of a media class share one label, kept under the ISO type: DataDvdUdf
    // becomes DataDvdIso here and so uses "DataDVD".
    if (GetDiscKind(type) == DiscKind::Data)
        type = GetDataDiscType(GetCompilationMediaClass(type), DataFileSystem::IsoJoliet);
    for (const Row& row : kRows) {
        if (row.type == type)
            return TextSetting{"Settings", row.name, row.fallback};
    }
    return std::nullopt;
}

} // namespace

DiscKind GetDiscKind(CompilationType type)
{
    if (type == AudioCd || IsMp3Disc(type))
        return DiscKind::Audio;
    return type == VideoDvd || type == VideoBluRay ? DiscKind::Video : DiscKind::Data;
}

bool IsMp3Disc(CompilationType type)
{
    return type == Mp3Cd || type == Mp3Dvd;
}

bool IsCompilableType(CompilationType type)
{
    // An unlisted number gets IsoJoliet from GetDataFileSystem, so it comes back as one of the
    // listed ISO types, which differs from it.
    return GetDiscKind(type) != DiscKind::Data ||
           type == GetDataDiscType(GetCompilationMediaClass(type), GetDataFileSystem(type));
}

DataFileSystem GetDataFileSystem(CompilationType type)
{
    for (const auto& types : kDataTypes) {
        if (const auto found = std::find(types.begin(), types.end(), type); found != types.end())
            return static_cast<DataFileSystem>(found - types.begin());
    }
    return DataFileSystem::IsoJoliet;
}

CompilationType GetDataDiscType(MediaClass mediaClass, DataFileSystem fileSystem)
{
    // Both values serve as indices without a check: the rows must keep the order of MediaClass and
    // the columns that of DataFileSystem.
    return kDataTypes[size_t(mediaClass)][size_t(fileSystem)];
}

void SaveDiscLabelForType(CompilationType type, std::string_view label)
{
    if (const auto setting = GetLabelSetting(type))
        setting->Set(label);
}

std::string LoadSavedDiscLabel(CompilationType type)
{
    const auto setting = GetLabelSetting(type);
    return setting ? setting->Get() : std::string();
}

} // namespace tolvane
