// Erasing a rewritable disc.
#include "burn/jobs/erase_job.h"

#include "app/dialogs/burn_errors_dialog.h"
#include "app/jobs/disc_jobs.h"
#include "app/jobs/job_steps.h"
#include "burn/device/burner_list.h"

namespace tolvane {
namespace {

constexpr std::string_view kTitle = "Erase Disc";

// Returns the outcome unchanged, so that a caller can end on it. Only a failed result opens an
// error box, and a cancelled one just goes to the log.
BurnErrorCode ShowFailure(Messages& messages, const BurnErrorCode& outcome)
{
    if (ToTaskResult(outcome) == TaskResult::Failed)
        messages.ShowError(FormatBurnErrorLine(outcome.first), kTitle);
    else if (outcome.Is(BurnError::Cancelled))
        LogCancelReason(messages, outcome); // an erase cut short leaves the disc neither as it was nor blank
    return outcome;
}

BurnErrorCode CheckErasable(Messages& messages, const TargetDisc& disc)
{
    // Both errors leave as NoDisc, so the caller has a single code for "nothing here to erase".
    if (disc.error.Is(BurnError::NoDisc) || disc.error.Is(BurnError::DiscUnreadable)) {
        messages.Log(FormatBurnErrorLine(disc.error.first)); // the main window says so already
        return BurnError::NoDisc;
    }
    // A disc that is already burned is what erasing is for, so that error goes on to the media
    // check below. Other errors end the job here.
    if (disc.error.Failed() && disc.error.IsNot(BurnError::AlreadyBurned))
        return ShowFailure(messages, disc.error);
    // DVD-RAM counts too: once written, erasing is the only way back to a blank disc.
    if (IsRewritableMedia(disc.space.mediaType))
        return {};
    messages.ShowError("Disc type must be rewritable in order to be erased.", "Invalid Disc Type");
    return BurnError::NotErasable;
}

// Escape and an unattended run both answer "Cancel", so a disc is erased only when "Erase" is
// really chosen or the caller skips the question.
bool ConfirmErase(Messages& messages)
{
    return messages.Confirm({
        .text = "Tolvane Disc Burning will now quick erase the loaded re-writable disc. Once this operation has "
                "started, the disc will become unreadable.  Do you wish to proceed?",
        .title = "Erase Re-writable disc",
        .buttons = {"Erase", "Cancel"},
        .escape = Answer::Second,
        .unattended = Answer::Second,
    });
}

} // namespace

// The tray has to be closed before the disc is read, and the disc checked before the user is
// asked.
BurnErrorCode DiscJobs::EraseDisc(bool noConfirmation, bool keepDisc)
{
    Messages& messages = m_host.GetMessages();
    const LDiskBurnSettings& settings = m_host.GetBurnSettings();
    LoadDisc(settings);
    m_host.ReadTargetDisc();
    if (BurnErrorCode error = CheckErasable(messages, m_host.GetTargetDisc()); error.Failed())
        return error;
    if (!noConfirmation && !ConfirmErase(messages))
        return BurnError::Cancelled;

    BurnErrorCode error;
    const TaskResult result =
        messages.RunTimedTask(kTitle, "", [&](LTaskContext& task) { return WaitMediaAndErase(task, error); });
    // The tray opens after a failed or cancelled erase too, and before the message about it.
    // `keepDisc` alone decides this, not the loadEject setting.
    if (!keepDisc)
        EjectOrCloseTray(settings.drive, TrayAction::Eject);
    return ShowFailure(messages, GetJobOutcome(result, error));
}

} // namespace tolvane
