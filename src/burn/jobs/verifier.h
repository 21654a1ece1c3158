// Checks a disc against what was sent to the drive. It keeps a digest of each stretch, so that the sources need not
// be read again and may have changed in the meantime.
#pragma once

#include "burn/device/drive_connection.h"

namespace tolvane {

// The part of the progress bar that writing takes when a verification follows.
inline constexpr double kWritingShareBeforeVerifying = 0.5;

class Verifier {
public:
    // Takes the sectors that were written from `firstSector` on: data sectors, or sectors of CD audio. Those before
    // sector 0, the pause before the first track of a CD, are left out: a drive need not read them.
    void Remember(int32_t firstSector, size_t sectorSize, ByteSpan sectors);

    // Fills the progress bar from `progressStart` on. A difference and an unreadable sector are VerificationFailed;
    // a cancel is VerificationCancelled.
    BurnErrorCode Verify(LTaskContext& task, DriveConnection& drive, double progressStart) const;

private:
    struct Stretch {
        uint32_t firstSector;
        size_t sectorSize;
        size_t size;
        size_t digest;
    };

    std::vector<Stretch> m_stretches;
};

} // namespace tolvane
