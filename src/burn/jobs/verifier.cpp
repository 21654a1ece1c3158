/*
 * Turns what was written into digests, then reads the same sectors back and compares. Remember
 * adds stretches in call order, and Verify walks them from the first, ending at the first cancel,
 * unreadable stretch or difference. Verify changes nothing in the list, so it can run again; with
 * an empty list it succeeds without reading.
 */
#include "burn/jobs/verifier.h"

#include "burn/device/cd_format.h"
#include "burn/device/mmc_queries.h"

namespace tolvane {
namespace {

// Only comparable within one run of the program, as std::hash promises no more; digests must not
// be stored.
size_t Digest(ByteSpan bytes)
{
    return std::hash<std::string_view>()(AsText(bytes));
}

// The message of this code is shown without the code's own text.
std::string Describe(std::string_view fault, uint32_t firstSector, size_t sectors)
{
    return FormatString("%s: %s between sectors %u and %u", GetBurnErrorMessage(BurnError::VerificationFailed), fault,
                        firstSector, firstSector + sectors - 1);
}

} // namespace

void Verifier::Remember(int32_t firstSector, size_t sectorSize, ByteSpan sectors)
{
    // A run from sector -150 loses its first 150 sectors and is kept from sector 0; one that ends
    // before sector 0 is dropped whole.
    const size_t skipped = std::min(size_t(std::max(0, -firstSector)) * sectorSize, sectors.size());
    sectors = sectors.subspan(skipped);
    if (!sectors.empty())
        m_stretches.push_back({uint32_t(std::max(0, firstSector)), sectorSize, sectors.size(), Digest(sectors)});
}

BurnErrorCode Verifier::Verify(LTaskContext& task, DriveConnection& drive, double progressStart) const
{
    task.SetStatusText("Verifying Disc");
    LByteBuffer buffer;
    for (size_t i = 0; i < m_stretches.size(); ++i) {
        const Stretch& stretch = m_stretches[i];
        if (task.IsCancelled())
            return BurnError::VerificationCancelled;
        buffer.resize(stretch.size);
        const size_t sectors = stretch.size / stretch.sectorSize;
        // The sector size alone tells audio from data, and with it the read command.
        const bool audio = stretch.sectorSize == cd::kAudioSectorSize;
        if (!(audio ? mmc::ReadAudio : mmc::ReadData)(drive, stretch.firstSector, buffer)) {
            const BurnErrorCode error = drive.Failure(
                BurnError::VerificationFailed, Describe("the disc cannot be read", stretch.firstSector, sectors));
            // A cancel during the read arrives as a failure of the drive, so it is translated
            // here.
            return error.Is(BurnError::Cancelled) ? BurnError::VerificationCancelled : error;
        }
        if (Digest(buffer) != stretch.digest)
            return {BurnError::VerificationFailed, Describe("the disc differs", stretch.firstSector, sectors)};
        // With a start of 0.5 and two stretches, the bar goes to 0.75, then 1.
        task.SetProgress(progressStart + (1 - progressStart) * double(i + 1) / double(m_stretches.size()));
    }
    return {};
}

} // namespace tolvane
