// The data disc in a drive as one image.
#pragma once

#include "burn/device/drive_state.h"
#include "burn/fs/sector_source.h"

namespace tolvane {

// A READ that fails is tried again from the sector where it failed, as the reads of music are.
mmc::ReadOutcome ReadDataTried(DriveConnection& drive, uint32_t firstSector, MutableByteSpan out);

// Sectors keep their addresses, and those outside the data tracks read as zeros. The volume descriptors are those of
// the last session, which is the one that a computer shows. Padding after the file system is left out, and so is
// whatever an overwritable disc still holds beyond it.
class DiscSectors final : public SectorSource {
public:
    // Reads a few sectors. The connection must outlive this object.
    DiscSectors(DriveConnection& drive, const DriveState& state);

    uint32_t SectorCount() const override { return m_tracks.empty() ? 0 : m_tracks.back().End(); }
    // Where a read of the file system failed, even when tried again, how much of the disc it fills is not known: this
    // is that failure, and the count is all that the tracks hold.
    const BurnErrorCode& SizeUnknownBecause() const { return m_probeFailure; }
    // Whether the file system told its size all the same, so that the failure was of a sector within it.
    bool VolumeWasRead() const { return m_volumeRead; }
    BurnErrorCode Read(uint32_t firstSector, std::span<uint8_t> out) override;

private:
    void AddDataTracks(const DriveState& state);
    void AdoptLastSession();
    void DropRunOut(mmc::TrackInformation& track, uint32_t volumeEnd);
    void DropPadding(uint32_t volumeEnd);

    DriveConnection& m_drive;
    std::vector<mmc::TrackInformation> m_tracks;
    LByteBuffer m_descriptors; // empty when there is one session only
    bool m_probing = false;    // for the file system
    BurnErrorCode m_probeFailure;
    uint32_t m_probeFailedSector = 0;
    bool m_volumeRead = false;
};

} // namespace tolvane
