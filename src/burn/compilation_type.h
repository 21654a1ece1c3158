// The kinds of disc that can be made, and the file systems that each is written with.
#pragma once

#include "burn/media_type.h"

#include <string_view>

namespace tolvane {

// Also the disc type number of the main window, project files, the command line and the setting "DiskType".
// A number that is not listed is a data CD with ISO 9660 and Joliet.
enum class CompilationType {
    AudioCd = 0,
    VideoDvd = 1,
    VideoBluRay = 2,
    DataCdIso = 3,
    DataCdUdf = 5,
    DataCdHybrid = 6,
    DataDvdIso = 7,
    DataDvdUdf = 9,
    DataDvdHybrid = 11,
    DataHdDvdIso = 12,
    DataHdDvdUdf = 13,
    DataHdDvdHybrid = 15,
    DataBluRayIso = 16,
    DataBluRayUdf = 17,
    DataBluRayHybrid = 19,
    IsoDisc = 20,
    Mp3Cd = 25,
    Mp3Dvd = 26,
};

// The values are the revision numbers as UDF records them.
enum class UdfRevision { None = 0, V102 = 0x0102, V250 = 0x0250 };

struct DiscFileSystems {
    bool iso9660 = false;
    bool joliet = false;
    UdfRevision udf = UdfRevision::None;
};

std::string_view GetCompilationTypeName(CompilationType type);
// "audio", "video", "data" or "mp3".
std::string_view GetCompilationTypeTag(CompilationType type);
MediaClass GetCompilationMediaClass(CompilationType type);
DiscFileSystems GetCompilationFileSystems(CompilationType type);

// True for a writable disc of the compilation's class; an ISO image suits any writable disc.
bool IsMediaCompatible(MediaType media, CompilationType type);

} // namespace tolvane
