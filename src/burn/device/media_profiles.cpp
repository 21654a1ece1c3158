#include "burn/device/media_profiles.h"

namespace tolvane {
namespace {

using mmc::Feature;

// The write bits of MMC-5 5.3.
constexpr uint8_t kWrites = 0x01;        // DVD+RW, DVD+R and their two-layer kinds
constexpr uint8_t kCdRw = 0x02;          // CD Track at Once, CD Mastering
constexpr uint8_t kDvdRw = 0x02;         // DVD-R/-RW Write
constexpr uint8_t kDvdRDualLayer = 0x08; // DVD-R/-RW Write
constexpr uint8_t kSessionAtOnce = 0x20; // CD Mastering

enum class Test {
    None,      // read only
    Flags,     // the feature, with these bits
    Current,   // the feature, current with the disc of this profile loaded
    BdRewrite, // the feature, with a version bit of BD-RE
    BdRecord,  // the feature, with a version bit of BD-R
};

// A drive also lists the profiles that it can only read.
struct ProfileRow {
    uint16_t profile;
    MediaType type;
    RecordingMethod method = RecordingMethod::None;
    Test test = Test::None;
    Feature feature = Feature::ProfileList;
    uint8_t flags = 0;
};

// MMC-5 5.3.1.
constexpr ProfileRow kProfiles[] = {
    {0x08, MediaType::CdRom},
    {0x09, MediaType::CdR, RecordingMethod::Cd, Test::Flags, Feature::CdTrackAtOnce},
    {0x0A, MediaType::CdRw, RecordingMethod::Cd, Test::Flags, Feature::CdTrackAtOnce, kCdRw},
    {0x10, MediaType::DvdRom},
    {0x11, MediaType::DvdR, RecordingMethod::DiscAtOnce, Test::Flags, Feature::DvdRWrite},
    {0x12, MediaType::DvdRam, RecordingMethod::FormattedOnce, Test::Current, Feature::RandomWritable},
    {0x13, MediaType::DvdRw, RecordingMethod::RestrictedOverwrite, Test::Flags, Feature::DvdRWrite, kDvdRw},
    {0x14, MediaType::DvdRw, RecordingMethod::DiscAtOnce, Test::Flags, Feature::DvdRWrite, kDvdRw},
    {0x15, MediaType::DvdRDl, RecordingMethod::DiscAtOnce, Test::Flags, Feature::DvdRWrite, kDvdRDualLayer},
    {0x16, MediaType::DvdRDl, RecordingMethod::DiscAtOnce, Test::Flags, Feature::DvdRWrite, kDvdRDualLayer}, // jumps
    {0x1A, MediaType::DvdPlusRw, RecordingMethod::DvdPlusRw, Test::Flags, Feature::DvdPlusRw, kWrites},
    {0x1B, MediaType::DvdPlusR, RecordingMethod::DvdPlusR, Test::Flags, Feature::DvdPlusR, kWrites},
    {0x2A, MediaType::DvdPlusRwDl, RecordingMethod::DvdPlusRw, Test::Flags, Feature::DvdPlusRwDl, kWrites},
    {0x2B, MediaType::DvdPlusRDl, RecordingMethod::DvdPlusR, Test::Flags, Feature::DvdPlusRDl, kWrites},
    {0x40, MediaType::BdRom},
    {0x41, MediaType::BdR, RecordingMethod::BluRayR, Test::BdRecord, Feature::BdWrite},
    {0x42, MediaType::BdR, RecordingMethod::BluRayR, Test::BdRecord, Feature::BdWrite}, // random recording
    {0x43, MediaType::BdRe, RecordingMethod::FormattedOnce, Test::BdRewrite, Feature::BdWrite},
    {0x50, MediaType::HdDvdRom},
    {0x51, MediaType::HdDvdR},
    {0x52, MediaType::HdDvdRam, RecordingMethod::FormattedOnce, Test::Current, Feature::RandomWritable},
};

const ProfileRow* FindRow(uint16_t profile)
{
    const ProfileRow* row = std::ranges::find(kProfiles, profile, &ProfileRow::profile);
    return row != std::end(kProfiles) ? row : nullptr;
}

// BD Write has a bitmap of the versions that the drive writes for each of four classes of BD-RE, then of BD-R. A
// descriptor too short to have them says nothing against either.
bool HasBdVersions(const mmc::Configuration& configuration, size_t firstBitmap)
{
    constexpr size_t kBitmapsSize = 8;
    const LByteBuffer& data = configuration.features.at(Feature::BdWrite).data;
    if (data.size() < firstBitmap + kBitmapsSize)
        return true;
    return std::any_of(data.begin() + ptrdiff_t(firstBitmap), data.begin() + ptrdiff_t(firstBitmap + kBitmapsSize),
                       [](uint8_t bits) { return bits != 0; });
}

bool Writes(const mmc::Configuration& configuration, const ProfileRow& row)
{
    constexpr size_t kBdRewriteVersions = 4; // after a byte of flags and three reserved ones
    constexpr size_t kBdRecordVersions = 12;
    if (!configuration.Has(row.feature))
        return false;
    switch (row.test) {
    case Test::None:
        return false;
    case Test::Flags:
        return configuration.Has(row.feature, row.flags);
    case Test::Current:
        return configuration.IsCurrent(row.feature) && configuration.currentProfile == row.profile;
    case Test::BdRewrite:
        return HasBdVersions(configuration, kBdRewriteVersions);
    case Test::BdRecord:
        return HasBdVersions(configuration, kBdRecordVersions);
    }
    return false;
}

// MMC-5 6.23.3.2.1: the book types, and the profile of a disc of each kind.
struct BookRow {
    uint8_t bookType;
    uint16_t profile;
    uint16_t twoLayerProfile;
};

constexpr BookRow kBooks[] = {
    {0x0, 0x10, 0x10}, // DVD-ROM
    {0x1, 0x12, 0x12}, // DVD-RAM
    {0x2, 0x11, 0x15}, // DVD-R
    {0x3, 0x14, 0x14}, // DVD-RW
    {0x4, 0x50, 0x50}, // HD DVD-ROM
    {0x5, 0x52, 0x52}, // HD DVD-RAM
    {0x6, 0x51, 0x51}, // HD DVD-R
    {0x9, 0x1A, 0x2A}, // DVD+RW
    {0xA, 0x1B, 0x2B}, // DVD+R
    {0xD, 0x2A, 0x2A}, // DVD+RW DL
    {0xE, 0x2B, 0x2B}, // DVD+R DL
};

} // namespace

std::optional<MediaType> GetMediaTypeOfProfile(uint16_t profile)
{
    const ProfileRow* row = FindRow(profile);
    return row ? std::optional(row->type) : std::nullopt;
}

RecordingMethod GetRecordingMethodOfProfile(uint16_t profile)
{
    const ProfileRow* row = FindRow(profile);
    return row ? row->method : RecordingMethod::None;
}

bool IsOverwritable(RecordingMethod method)
{
    return method == RecordingMethod::DvdPlusRw || method == RecordingMethod::FormattedOnce ||
           method == RecordingMethod::RestrictedOverwrite;
}

DriveCapabilities GetDriveCapabilities(const mmc::Configuration& configuration)
{
    DriveCapabilities capabilities;
    capabilities.sessionAtOnce = configuration.Has(Feature::CdMastering, kSessionAtOnce);
    for (const ProfileRow& row : kProfiles) {
        const bool listed = std::ranges::count(configuration.profiles, row.profile) > 0;
        if (listed && Writes(configuration, row) && !capabilities.CanWrite(row.type))
            capabilities.writableMedia.push_back(row.type);
    }
    return capabilities;
}

DriveCapabilities GetDriveCapabilities(const mmc::WritableMedia& media)
{
    DriveCapabilities capabilities;
    const std::pair<bool, MediaType> kinds[] = {{media.cdR, MediaType::CdR},
                                                {media.cdRw, MediaType::CdRw},
                                                {media.dvdR, MediaType::DvdR},
                                                {media.dvdRam, MediaType::DvdRam}};
    for (const auto& [writes, type] : kinds) {
        if (writes)
            capabilities.writableMedia.push_back(type);
    }
    return capabilities;
}

uint16_t GetProfileOfDvd(const mmc::DvdPhysicalFormat& format)
{
    const BookRow* row = std::ranges::find(kBooks, format.bookType, &BookRow::bookType);
    if (row == std::end(kBooks))
        return kBooks[0].profile;
    return format.layers > 1 ? row->twoLayerProfile : row->profile;
}

uint16_t GetProfileOfCd(bool erasable, bool recordable)
{
    constexpr uint16_t kCdRom = 0x08;
    constexpr uint16_t kCdR = 0x09;
    constexpr uint16_t kCdRw = 0x0A;
    if (erasable)
        return kCdRw;
    return recordable ? kCdR : kCdRom;
}

} // namespace tolvane
