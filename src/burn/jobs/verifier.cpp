#include "burn/jobs/verifier.h"

#include "burn/device/mmc_queries.h"
#include "burn/fs/sector_source.h"

namespace tolvane {
namespace {

size_t Digest(ByteSpan bytes)
{
    return std::hash<std::string_view>()(AsText(bytes));
}

// The message of this code is shown without the code's own text.
std::string Describe(std::string_view fault, uint32_t firstSector, size_t size)
{
    return FormatString("%s: %s between sectors %u and %u", GetBurnErrorMessage(BurnError::VerificationFailed), fault,
                        firstSector, firstSector + size / kSectorSize - 1);
}

} // namespace

void Verifier::Remember(ByteSpan sectors)
{
    m_stretches.push_back({sectors.size(), Digest(sectors)});
}

BurnErrorCode Verifier::Verify(LTaskContext& task, DriveConnection& drive, double progressStart) const
{
    LByteBuffer buffer;
    uint32_t sector = 0;
    for (size_t i = 0; i < m_stretches.size(); ++i) {
        if (task.IsCancelled())
            return BurnError::VerificationCancelled;
        buffer.resize(m_stretches[i].size);
        if (!mmc::ReadData(drive, sector, buffer)) {
            const BurnErrorCode error = drive.Failure(BurnError::VerificationFailed,
                                                      Describe("the disc cannot be read", sector, buffer.size()));
            return error.Is(BurnError::Cancelled) ? BurnError::VerificationCancelled : error;
        }
        if (Digest(buffer) != m_stretches[i].digest)
            return {BurnError::VerificationFailed, Describe("the disc differs", sector, buffer.size())};
        sector += uint32_t(buffer.size() / kSectorSize);
        task.SetProgress(progressStart + (1 - progressStart) * double(i + 1) / double(m_stretches.size()));
    }
    return {};
}

} // namespace tolvane
