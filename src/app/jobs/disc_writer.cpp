/*
 * Holds what the writers for the different kinds of disc share: running the burn of a file tree,
 * and noting failures in the usage record. WriteTree passes its outcome through Recorded, while
 * Refuse notes its reason directly, whatever the code.
 */
#include "app/jobs/disc_writer.h"

#include "app/jobs/job_steps.h"
#include "burn/jobs/data_disc_job.h"
#include "services/usage/usage_stats.h"

namespace tolvane {

BurnErrorCode DiscWriter::Refuse(std::string_view reason, BurnError code)
{
    RecordFailure(reason);
    m_refused = true;
    return code;
}

BurnErrorCode DiscWriter::Recorded(BurnErrorCode outcome, std::string_view reason) const
{
    if (ToTaskResult(outcome) == TaskResult::Failed)
        RecordFailure(reason);
    return outcome;
}

BurnErrorCode DiscWriter::WriteTree(const LAbstractFileSystem& tree, const std::string& imagePath,
                                    CompilationType type) const
{
    const std::string title =
        (GetDiscKind(type) == DiscKind::Video ? "Burn " : "Burn Data ") + std::string(GetCompilationTypeName(type));
    // The job outlives RunJob because it also carries back the overburn details, which are read
    // afterwards whatever the outcome was.
    DataDiscBurnJob job(tree, imagePath, type);
    const BurnErrorCode outcome = RunJob(
        m_messages, title, "Do you want to abort the burn, if you do the disc will be unusable?", WriteDataDisc, job);
    // A hidden run has said so already where the estimate found that the data does not fit.
    if (job.overburn && !(m_messages.IsHidden() && m_host.GetDiscFigures().fraction > 1))
        TellOfOverburning(m_messages, false, job.overburn->sectors,
                          {.mediaType = job.overburn->mediaType, .capacity = job.overburn->capacity}, true);
    return Recorded(outcome);
}

void DiscWriter::RecordFailure(std::string_view reason) const
{
    constexpr size_t kLongestName = 10;
    std::string name(GetCompilationTypeName(m_compilation.Type()));
    // Separators go before the cut, so that they use up none of the ten characters: "Audio-Disc
    // Long" would give "AudioDiscL".
    std::erase_if(name, [](char c) { return c == ' ' || c == '-'; });
    RecordLastFailure(name.substr(0, kLongestName), reason);
}

} // namespace tolvane
