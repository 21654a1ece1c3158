#include "burn/device/media_profiles.h"

namespace tolvane {
namespace {

using mmc::Feature;

constexpr uint8_t kWrites = 0x01;
constexpr uint8_t kRewritable = 0x02;
constexpr uint8_t kDualLayer = 0x08;
constexpr uint8_t kSessionAtOnce = 0x20;

// A drive also lists the profiles that it can only read. It writes one when it has the feature, with these flags.
struct ProfileRow {
    uint16_t profile;
    MediaType type;
    RecordingMethod method = RecordingMethod::None;
    Feature feature = Feature::ProfileList;
    uint8_t flags = 0;
};

// MMC-5 5.3.1.
constexpr ProfileRow kProfiles[] = {
    {0x08, MediaType::CdRom},
    {0x09, MediaType::CdR, RecordingMethod::Cd, Feature::CdTrackAtOnce},
    {0x0A, MediaType::CdRw, RecordingMethod::Cd, Feature::CdTrackAtOnce},
    {0x10, MediaType::DvdRom},
    {0x11, MediaType::DvdR, RecordingMethod::DiscAtOnce, Feature::DvdRWrite},
    {0x12, MediaType::DvdRam, RecordingMethod::FormattedOnce, Feature::RandomWritable},
    {0x13, MediaType::DvdRw, RecordingMethod::DiscAtOnce, Feature::DvdRWrite, kRewritable}, // restricted overwrite
    {0x14, MediaType::DvdRw, RecordingMethod::DiscAtOnce, Feature::DvdRWrite, kRewritable},
    {0x15, MediaType::DvdRDl, RecordingMethod::DiscAtOnce, Feature::DvdRWrite, kDualLayer},
    {0x16, MediaType::DvdRDl, RecordingMethod::DiscAtOnce, Feature::DvdRWrite, kDualLayer}, // layer jump
    {0x1A, MediaType::DvdPlusRw, RecordingMethod::DvdPlusRw, Feature::DvdPlusRw, kWrites},
    {0x1B, MediaType::DvdPlusR, RecordingMethod::DvdPlusR, Feature::DvdPlusR, kWrites},
    {0x2A, MediaType::DvdPlusRwDl, RecordingMethod::DvdPlusRw, Feature::DvdPlusRwDl, kWrites},
    {0x2B, MediaType::DvdPlusRDl, RecordingMethod::DvdPlusR, Feature::DvdPlusRDl, kWrites},
    {0x40, MediaType::BdRom},
    {0x41, MediaType::BdR, RecordingMethod::BluRayR, Feature::BdWrite},
    {0x42, MediaType::BdR, RecordingMethod::BluRayR, Feature::BdWrite}, // random recording
    {0x43, MediaType::BdRe, RecordingMethod::FormattedOnce, Feature::BdWrite},
    {0x50, MediaType::HdDvdRom},
    {0x51, MediaType::HdDvdR},
    {0x52, MediaType::HdDvdRam, RecordingMethod::FormattedOnce, Feature::RandomWritable},
};

} // namespace

std::optional<MediaType> GetMediaTypeOfProfile(uint16_t profile)
{
    const ProfileRow* row = std::ranges::find(kProfiles, profile, &ProfileRow::profile);
    return row != std::end(kProfiles) ? std::optional(row->type) : std::nullopt;
}

RecordingMethod GetRecordingMethod(MediaType type)
{
    const ProfileRow* row = std::ranges::find(kProfiles, type, &ProfileRow::type);
    return row != std::end(kProfiles) ? row->method : RecordingMethod::None;
}

bool IsOverwritable(MediaType type)
{
    const RecordingMethod method = GetRecordingMethod(type);
    return method == RecordingMethod::DvdPlusRw || method == RecordingMethod::FormattedOnce;
}

DriveCapabilities GetDriveCapabilities(const mmc::Configuration& configuration)
{
    DriveCapabilities capabilities;
    capabilities.sessionAtOnce = configuration.Has(Feature::CdMastering, kSessionAtOnce);
    for (const ProfileRow& row : kProfiles) {
        const bool listed = std::ranges::count(configuration.profiles, row.profile) > 0;
        if (listed && row.method != RecordingMethod::None && configuration.Has(row.feature, row.flags) &&
            !capabilities.CanWrite(row.type))
            capabilities.writableMedia.push_back(row.type);
    }
    return capabilities;
}

} // namespace tolvane
