// The steps that several disc jobs have in common.
#pragma once

#include "app/jobs/drive_tasks.h"
#include "base/file_system.h"
#include "base/memory_shortage.h"
#include "burn/compilation_type.h"

namespace tolvane {

inline constexpr std::string_view kCancelBurnQuestion = "Are you sure you wish to cancel, any disc may be unusable?";
inline constexpr std::string_view kImagePanelTitle = "Select enter an ISO Image to create";

// What a job that ran out of memory fails with, wherever it did.
inline const BurnErrorCode kNoMemoryForJob = {BurnError::OutOfResources, std::string(kNoMemoryForJobText)};

// Runs a job of the engine in a progress window with the time left. Cancel first asks `confirmation`, if there is one.
template <typename Job>
BurnErrorCode RunJob(Messages& messages, std::string_view title, std::string_view confirmation,
                     TaskResult (*work)(LTaskContext&, Job&), Job& job)
{
    const TaskResult result = messages.RunTimedTask(title, confirmation, [&](LTaskContext& task) {
        TaskResult done = TaskResult::Failed;
        if (!RunsWithinMemory([&] { done = work(task, job); }))
            job.error = kNoMemoryForJob;
        return done;
    });
    return GetJobOutcome(result, job.error);
}

// Shows the outcome and returns it. A disc whose verification was cancelled counts as burned.
BurnErrorCode ReportOutcome(Messages& messages, BurnErrorCode outcome, std::string_view successText,
                            CompilationType type);

// Both leave the tray alone when the user has turned loading and ejecting off.
void LoadDisc(const LDiskBurnSettings& settings);
void EjectDisc(const LDiskBurnSettings& settings);

// Where no question can be asked: waits, for some minutes at most, until another disc is in the target drive.
BurnErrorCode WaitForAnotherDisc(Messages& messages);

// Calls `writeCopy` for each copy, until one fails or the user has no further disc, which is no failure.
BurnErrorCode WriteCopies(Messages& messages, const LDiskBurnSettings& settings,
                          const std::function<BurnErrorCode()>& writeCopy);

// The line about a track that normalising raised by its largest gain only.
void LogNearlySilentTrack(Messages& messages, std::string_view name);

// "an audio track", "3 audio tracks": what a data copy of a CD of data and music would leave out.
std::string NameAudioTracks(const DiscInfo& disc);

// An error when the output is that very file.
BurnErrorCode CheckNotSource(const std::string& output, const std::string& source);

// "Image File" and "bootable" are chosen for one burn: this takes both back when it goes.
class SingleBurnChoices {
public:
    explicit SingleBurnChoices(LDiskBurnSettings& settings) : m_settings(settings), m_drive(settings.drive) {}
    SingleBurnChoices(const SingleBurnChoices&) = delete;
    SingleBurnChoices& operator=(const SingleBurnChoices&) = delete;
    ~SingleBurnChoices();

private:
    LDiskBurnSettings& m_settings;
    int m_drive;
};

// Nobody is asked whether a copy or a burn may go past what its disc holds, so it says so. Only a CD written at once
// can overburn; otherwise the burn itself refuses.
void TellOfOverburning(Messages& messages, bool audio, uint32_t sourceSectors, const MediaSpace& target,
                       bool overburnsAtOnce);

} // namespace tolvane
