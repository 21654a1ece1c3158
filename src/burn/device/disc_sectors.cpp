/*
 * Presents the data tracks of a disc as one image and works out where it ends. The constructor
 * gathers the tracks, takes the last session's descriptors, and then has the file system's size
 * found through this object's own Read, so tracks and descriptors must be in place by then. With
 * that size it cuts the tracks back. Read fills a buffer with zeros, lays the tracks over it and
 * the descriptors over those.
 */
#include "burn/device/disc_sectors.h"

#include "burn/device/cd_format.h"
#include "burn/device/media_profiles.h"
#include "burn/fs/iso9660.h"
#include "burn/fs/volume_size.h"

namespace tolvane {
namespace {

constexpr uint32_t kMostDescriptors = 16;
constexpr uint32_t kLongestPadding = 1024;
// The part of `buffer`, which begins at `bufferStart`, that the sectors from `start` to `end` cover.
struct Overlap {
    // Ten sectors from 95 and a track from 100 to 200 share 100 to 105: `first` is 100 and `bytes`
    // the last five sectors of the buffer. Where the two do not meet, `bytes` stays empty.
    Overlap(MutableByteSpan buffer, uint32_t bufferStart, uint32_t start, uint32_t end)
        : first(std::max(start, bufferStart))
    {
        const auto last = std::min(end, uint32_t(bufferStart + buffer.size() / kSectorSize));
        if (first < last)
            bytes = buffer.subspan(size_t{first - bufferStart} * kSectorSize, size_t{last - first} * kSectorSize);
    }

    uint32_t first;
    MutableByteSpan bytes;
};

} // namespace

mmc::ReadOutcome ReadDataTried(DriveConnection& drive, uint32_t firstSector, MutableByteSpan out)
{
    for (int failures = 1;; ++failures) {
        const mmc::ReadOutcome read = mmc::ReadData(drive, firstSector, out);
        if (read || failures == kReadAttempts || !drive.MayReadOnRetry())
            return read;
        // Keeps the sectors already read. If 8 sectors from 100 fail at 103, the next try reads 5
        // from 103 into the rest of the buffer. The failures are counted over the whole read, not
        // for each sector.
        out = out.subspan(size_t{read.failedSector - firstSector} * kSectorSize);
        firstSector = read.failedSector;
    }
}

DiscSectors::DiscSectors(DriveConnection& drive, const DriveState& state) : m_drive(drive)
{
    AddDataTracks(state);
    if (m_tracks.empty())
        return;
    AdoptLastSession();
    // A file system that claims more than there is has been cut short: all that there is belongs to it.
    m_probing = true;
    uint32_t volumeEnd = FindVolumeSize(*this).value_or(0);
    m_probing = false;
    m_volumeRead = volumeEnd > 0;
    // A read that failed where the file system lies leaves its size unknown. One past its end only met the end of
    // what was written, such as the unreadable sectors after a track.
    if (volumeEnd > 0 && m_probeFailedSector >= volumeEnd)
        m_probeFailure.Clear();
    // Only an end within the last track can shorten it; any other counts as unknown and leaves the
    // tracks at their full length.
    if (volumeEnd > SectorCount() || volumeEnd <= m_tracks.back().start)
        volumeEnd = 0;

    // This comes before the padding is looked at: the padding is read up to the end of the last
    // track, and an unreadable sector there would fail that read and keep all of it.
    if (state.IsCd()) {
        for (mmc::TrackInformation& track : m_tracks)
            DropRunOut(track, &track == &m_tracks.back() ? volumeEnd : 0);
    }
    if (volumeEnd > 0 && state.IsOverwritable())
        m_tracks.back().size = volumeEnd;
    else if (volumeEnd > 0)
        DropPadding(volumeEnd);
}

void DiscSectors::AddDataTracks(const DriveState& state)
{
    for (size_t i = 0; i < state.tracks.size(); ++i) {
        mmc::TrackInformation track = state.tracks[i];
        if (!track.data)
            continue;
        // The table of contents counts the gap before the next track as part of this one.
        if (state.IsCd() && i + 1 < state.tracks.size()) {
            // A track shorter than the gap comes out as 0 instead of wrapping. Of 1000 sectors 850
            // remain, and fewer if the drive's own track information says so; when that cannot be
            // read, the 850 stand.
            const uint32_t withoutGap = track.size - std::min<uint32_t>(track.size, cd::kPregap);
            track.size = std::min(withoutGap, mmc::ReadTrackInformation(m_drive, int(i + 1)).value_or(track).size);
        }
        m_tracks.push_back(track);
    }
}

void DiscSectors::AdoptLastSession()
{
    const uint32_t session = m_tracks.back().start;
    LByteBuffer sector(kSectorSize);
    // A last data track that starts at 0 needs no descriptors of its own. Otherwise they are
    // copied up to the first sector without the "CD001" mark.
    for (uint32_t i = 0; session > 0 && i < kMostDescriptors; ++i) {
        const uint32_t address = session + iso9660::kFirstDescriptorSector + i;
        if (!ReadDataTried(m_drive, address, sector)) {
            m_probeFailure = m_drive.Failure(BurnError::DiscUnreadable, FormatString("near sector %u", address));
            m_probeFailedSector = address;
            break;
        }
        if (!AsText(sector).substr(1).starts_with("CD001"))
            break;
        m_descriptors.insert(m_descriptors.end(), sector.begin(), sector.end());
    }
}

void DiscSectors::DropRunOut(mmc::TrackInformation& track, uint32_t volumeEnd)
{
    LByteBuffer sector(kSectorSize);
    // Sectors go from the end one by one, until one can be read. The file system's end is a floor,
    // so the last track never ends before it and the subtraction in DropPadding cannot wrap.
    for (int i = 0; i < cd::kRunOut && track.size > 0 && track.End() > volumeEnd; ++i) {
        if (ReadDataTried(m_drive, track.End() - 1, sector))
            break;
        --track.size;
    }
}

void DiscSectors::DropPadding(uint32_t volumeEnd)
{
    // A longer tail is kept unread, which also bounds the buffer below. A shorter one goes only if
    // it can be read and is all zeros.
    if (SectorCount() - volumeEnd > kLongestPadding)
        return;
    LByteBuffer tail(size_t{SectorCount() - volumeEnd} * kSectorSize);
    if (ReadDataTried(m_drive, volumeEnd, tail) && AsText(tail).find_first_not_of('\0') == std::string_view::npos)
        m_tracks.back().size = volumeEnd - m_tracks.back().start;
}

BurnErrorCode DiscSectors::Read(uint32_t firstSector, std::span<uint8_t> out)
{
    std::ranges::fill(out, 0);
    for (const mmc::TrackInformation& track : m_tracks) {
        const Overlap part(out, firstSector, track.start, track.End());
        if (const mmc::ReadOutcome read = ReadDataTried(m_drive, part.first, part.bytes); !read) {
            BurnErrorCode failure =
                m_drive.Failure(BurnError::DiscUnreadable, FormatString("near sector %u", read.failedSector));
            // Only the first failure is kept, so one met among the last session's descriptors is
            // not replaced by a later one.
            if (m_probing && !m_probeFailure.Failed()) {
                m_probeFailure = failure;
                m_probeFailedSector = read.failedSector;
            }
            return failure;
        }
    }
    const uint32_t start = iso9660::kFirstDescriptorSector;
    // Laid over the tracks last, so that the last session's descriptors stand where those of the
    // first would be read.
    const Overlap part(out, firstSector, start, uint32_t(start + m_descriptors.size() / kSectorSize));
    if (!part.bytes.empty())
        std::copy_n(&m_descriptors[size_t{part.first - start} * kSectorSize], part.bytes.size(), part.bytes.begin());
    return {};
}

} // namespace tolvane
