// The steps that every burn goes through, whatever it writes.
#pragma once

#include "burn/compilation_type.h"
#include "burn/device/cue_sheet.h"
#include "burn/device/mmc_actions.h"
#include "burn/jobs/claimed_drive.h"
#include "burn/jobs/read_ahead.h"
#include "burn/jobs/verifier.h"

namespace tolvane {

// Whether the drive can write this compilation on its disc, be it after erasing. `appending` lets a used disc pass.
BurnErrorCode CheckDiscForBurning(const ClaimedDrive& drive, CompilationType type, bool appending = false);

// Whether a recording that ends at this sector fits. On a CD that depends on how it is written: Track-At-Once stops
// short of the stated capacity, and only Session-At-Once can overburn.
BurnErrorCode CheckSpace(const ClaimedDrive& drive, uint64_t endSector, bool atOnce);

// Whether the drive turned the command down as one that it does not know or need; nothing has then gone wrong on the
// disc.
inline bool IsRefusal(const BurnErrorCode& error)
{
    return SenseKey(error.first.senseKey) == SenseKey::IllegalRequest;
}

// Ends the message of a failure that came after the disc was written to.
inline constexpr std::string_view kPartlyWrittenText = "the disc was partly written and may be unusable";

class Recording {
public:
    // Starts reading the runs. Writing them takes the progress bar from 0 to `progressScale`.
    Recording(ClaimedDrive& drive, std::vector<SectorRun> runs, double progressScale = 1);

    // After a cancel or an error, brings the drive to rest so that it takes other commands again.
    ~Recording();

    // Fills the buffer; only then erases or formats the disc, unless it is being added to; and sets the speed.
    BurnErrorCode Prepare(bool appending = false);

    // Each run that is written from now on is remembered there, for a verification after the recording.
    void RememberFor(Verifier& verifier) { m_verifier = &verifier; }

    BurnErrorCode SetWriteMode(mmc::WriteType type, mmc::TrackKind track, uint8_t audioControl = 0);
    BurnErrorCode SendCueSheet(std::span<const CueTrack> tracks, CueContent content, std::string_view catalogue = {});
    BurnErrorCode ReserveTrack(uint32_t sectors);

    // The next run goes to where the last one ended, unless the address is set.
    void SetAddress(int32_t sector) { m_address = sector; }
    BurnErrorCode WriteRun();

    // Lets the drive write out its cache. That alone completes a session that is written at once.
    BurnErrorCode Flush();
    BurnErrorCode CloseTrack(int number);
    BurnErrorCode CloseSession(mmc::CloseFunction function);

private:
    void SetSpeed();

    BurnErrorCode WriteFailure(int32_t failedSector, const ReadAhead::Chunk& chunk) const;

    ClaimedDrive& m_claim;
    DriveConnection& m_drive;
    double m_progressPerByte = 0;
    double m_progress = 0;
    int32_t m_address = 0;
    bool m_underWay = false;
    Verifier* m_verifier = nullptr;
    ReadAhead m_readAhead;
};

} // namespace tolvane
