/*
 * Keeps the stored run counter behind the offer of the optional programs and turns their bit masks
 * into table rows. Runs are counted up from 0 until the offer falls due or is ended, and the list
 * of missing programs is looked up only at that point. A selection goes to the installing process
 * as a hexadecimal argument.
 */
#include "services/suite/related_programs.h"

#include "base/folders.h"
#include "base/process.h"
#include "services/suite/programs.h"
#include "services/usage/split_tests.h"

namespace tolvane {
namespace {

constexpr Setting<int> kRelatedRuns{"Settings", "RelatedRuns"};
constexpr int kRunsBeforeOffer = 3;
constexpr int kNeverAgain = -1;

} // namespace

std::vector<RelatedProgram> GetRelatedPrograms(RelatedProgramSelection selection)
{
    std::vector<RelatedProgram> programs;
    for (size_t index = 0; index < kRelatedPrograms.size(); ++index) {
        const RelatedProgramSelection bit = 1U << index;
        // A name without a row is left out, yet the later programs keep their bits. Selection 5
        // gives entries 0 and 2, with bits 1 and 4.
        if (const SuiteProgramRow* row = FindSuiteProgram(kRelatedPrograms[index]); row && (selection & bit))
            programs.push_back({bit, row});
    }
    return programs;
}

std::vector<RelatedProgram> GetMissingRelatedPrograms()
{
    if (!CanDownloadPrograms())
        return {};
    std::vector<RelatedProgram> programs = GetRelatedPrograms(~RelatedProgramSelection());
    std::erase_if(programs, [](const RelatedProgram& program) { return IsProgramInstalled(program.row->name); });
    return programs;
}

bool CountRunTowardsRelatedOffer()
{
    const int runs = kRelatedRuns.Get();
    if (runs < 0 || runs > kRunsBeforeOffer)
        return false;
    // Stored before the offer is judged, so the fourth run is used up even if nothing is missing:
    // 3 becomes 4, which fails the check above until a restart.
    kRelatedRuns.Set(runs + 1);
    // The split test comes last because asking it draws and stores a side.
    return runs == kRunsBeforeOffer && !GetMissingRelatedPrograms().empty() && IsSplitTestOn("CFRc");
}

void RestartRelatedOfferCount()
{
    kRelatedRuns.Set(0);
}

void EndRelatedOffers()
{
    kRelatedRuns.Set(kNeverAgain);
}

bool StartRelatedProgramsInstall(RelatedProgramSelection selection)
{
    return LaunchProgramNoWait(
        {GetExecutablePath(), std::string(kInstallRelatedSwitch), FormatString("%x", selection)});
}

} // namespace tolvane
