// Checks a disc against what was sent to the drive. It keeps a digest of each stretch, so that the sources need not
// be read again and may have changed in the meantime.
#pragma once

#include "burn/device/drive_connection.h"

namespace tolvane {

class Verifier {
public:
    // Takes the sectors of the disc in order, from sector 0 on.
    void Remember(ByteSpan sectors);

    // Fills the progress bar from `progressStart` on. A difference and an unreadable sector are VerificationFailed;
    // a cancel is VerificationCancelled.
    BurnErrorCode Verify(LTaskContext& task, DriveConnection& drive, double progressStart) const;

private:
    struct Stretch {
        size_t size;
        size_t digest;
    };

    std::vector<Stretch> m_stretches;
};

} // namespace tolvane
