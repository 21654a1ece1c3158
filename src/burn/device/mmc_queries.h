// The MMC commands that ask or read. They give nothing when the command fails; the connection then tells why.
#pragma once

#include "burn/device/drive_connection.h"

#include <map>
#include <optional>

namespace tolvane::mmc {

enum class Feature : uint16_t {
    ProfileList = 0x0000,
    RandomWritable = 0x0020,
    DvdPlusRw = 0x002A,
    DvdPlusR = 0x002B,
    CdTrackAtOnce = 0x002D,
    CdMastering = 0x002E,
    DvdRWrite = 0x002F,
    DvdPlusRwDl = 0x003A,
    DvdPlusRDl = 0x003B,
    BdWrite = 0x0041,
    Aacs = 0x010D,
};

struct Configuration {
    struct FeatureState {
        bool current = false;
        uint8_t flags = 0; // the first byte of the feature's own data
        LByteBuffer data;  // all of it
    };

    bool Has(Feature feature, uint8_t flags = 0) const;
    bool IsCurrent(Feature feature) const;

    uint16_t currentProfile = 0;
    std::vector<uint16_t> profiles;
    std::map<Feature, FeatureState> features;
};

struct DiscInformation {
    enum class Status { Empty, Incomplete, Complete, RandomAccess };

    Status status = Status::Complete;
    int sessionCount = 0;
    int lastTrack = 0; // on a disc that can be added to, the one that is still to be written
    bool backgroundFormatStarted = false;
    bool erasable = false;
};

// What the capabilities page says that the drive writes. Drives from before GET CONFIGURATION tell it there alone.
struct WritableMedia {
    bool cdR = false;
    bool cdRw = false;
    bool dvdR = false;
    bool dvdRam = false;
};

// The start of a DVD's physical format descriptor.
struct DvdPhysicalFormat {
    uint8_t bookType = 0; // the kind of disc, in the numbering of the DVD Forum's books
    int layers = 1;
};

struct TrackInformation {
    bool data = false;
    uint8_t audioControl = 0; // of an audio track, its control bits (cd::kAudioControlBits)
    bool blank = false;
    uint32_t start = 0;
    uint32_t size = 0;
    std::optional<uint32_t> nextWritable;
    uint32_t freeSectors = 0;

    uint32_t End() const { return start + size; }
};

// Pressed into the groove of a recordable CD.
struct Atip {
    int32_t leadInStart = 0;
    uint32_t lastLeadOutStart = 0;
};

struct FormatDescriptor {
    uint32_t sectors = 0;
    uint8_t type = 0;
    uint32_t parameter = 0;
};

struct FormatCapacities {
    bool formatted = false;
    uint32_t sectors = 0;
    std::vector<FormatDescriptor> formats;
};

inline constexpr int kInvisibleTrack = 0xFF;

bool TestUnitReady(DriveConnection& drive);
std::optional<Configuration> GetConfiguration(DriveConnection& drive);
// By MECHANISM STATUS.
std::optional<bool> IsTrayOpen(DriveConnection& drive);
// Whether a disc is in, by the media events of GET EVENT STATUS NOTIFICATION. Nothing also when the drive keeps none.
std::optional<bool> IsDiscPresent(DriveConnection& drive);
std::optional<DiscInformation> ReadDiscInformation(DriveConnection& drive);
std::optional<TrackInformation> ReadTrackInformation(DriveConnection& drive, int track);
std::optional<FormatCapacities> ReadFormatCapacities(DriveConnection& drive);
std::optional<uint32_t> ReadCapacity(DriveConnection& drive);
std::optional<Atip> ReadAtip(DriveConnection& drive);

// Each track runs to the start of the next.
std::optional<std::vector<TrackInformation>> ReadToc(DriveConnection& drive);

// Nothing when the READ TOC fails; a drive that refuses it has no CD-TEXT to tell.
std::optional<LByteBuffer> ReadCdTextPacks(DriveConnection& drive);

// For these, a drive that refuses has nothing to tell.
std::vector<int> GetWriteSpeeds(DriveConnection& drive); // in kB/s, fastest first
bool HasDvdCopyProtection(DriveConnection& drive);

// Nothing from a drive that lacks the page or the command, and for a disc that is no DVD.
std::optional<WritableMedia> ReadWritableMedia(DriveConnection& drive);
std::optional<DvdPhysicalFormat> ReadDvdPhysicalFormat(DriveConnection& drive);

// A whole mode page, with its code and length.
std::optional<LByteBuffer> ReadModePage(DriveConnection& drive, uint8_t page);

// How far a read came: it failed in the command that begins at `failedSector`.
struct ReadOutcome {
    bool read = true;
    uint32_t failedSector = 0;

    explicit operator bool() const { return read; }
};

// What the Q sub-channel of a sector of an audio CD tells (mode 1): the track that the sector belongs to, and its
// index there, 0 in the pause before the track.
struct SubChannelPosition {
    int track = 0;
    int index = 0;
};

// Of the sector itself, or where its Q carries another mode, of the sector before it. Nothing when the drive cannot
// tell, or the sector and both its neighbours carry another mode. The sector after it must be on the disc.
std::optional<SubChannelPosition> ReadSubChannelPosition(DriveConnection& drive, uint32_t sector);

// The thirteen digits of the disc's catalogue number (its UPC or EAN), and the twelve characters of the ISRC of an
// audio track (tracks count from 1); empty when the disc has none, or the drive does not tell.
std::string ReadCatalogueNumber(DriveConnection& drive);
std::string ReadIsrc(DriveConnection& drive, int track);
bool IsValidIsrc(std::string_view code);

// Any number of sectors.
ReadOutcome ReadData(DriveConnection& drive, uint32_t firstSector, MutableByteSpan out);
ReadOutcome ReadAudio(DriveConnection& drive, uint32_t firstSector, MutableByteSpan out);

} // namespace tolvane::mmc
