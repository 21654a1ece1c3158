/*
 * Carries a disc job through what surrounds the writing itself: tray handling, repeated copies,
 * the wait for the next disc and the final report. WriteCopies drives the loop and changes discs
 * between copies, by a question where one can be shown and by polling the drive where the window
 * is hidden. Outcomes travel as BurnErrorCode values, and a user who stops between copies keeps
 * the success of the last one. The settings are shared by reference with the jobs, so choices
 * meant for one burn are undone when their guard object goes.
 */
#include "app/jobs/job_steps.h"

#include "app/compilation/disc_figures.h"
#include "app/dialogs/burn_errors_dialog.h"
#include "audio/effects/sound_tasks.h"
#include "base/clock.h"
#include "base/time_text.h"
#include "burn/device/burner_list.h"
#include "burn/device/cd_format.h"
#include "burn/fs/sector_source.h"

namespace tolvane {
namespace {

constexpr std::string_view kInsertDiscText = "Please insert a new disc to burn";
constexpr int kDiscWaitMs = 5 * 60 * 1000;
constexpr int kDiscPollMs = 250;

// The disc just burned may still be in the drive, so a disc counts as another one only if the
// drive was seen empty before, or if nothing is written on it. No selected drive ends the wait at
// once, since polling would not change that.
BurnErrorCode PollForAnotherDisc(LTaskContext& task)
{
    bool wasEmpty = false;
    for (const Deadline deadline(kDiscWaitMs); !deadline.HasPassed();) {
        MediaSpace space;
        const BurnErrorCode state = GetSelectedDriveMediaSpace(task, space);
        if (state.Is(BurnError::NoDriveSelected))
            return state;
        // A burned disc is reported as an error but is still a disc. Other errors, such as those
        // of a drive that is not ready, count neither as a disc nor as an empty drive, and the
        // poll goes on.
        const bool hasDisc = !state.Failed() || state.Is(BurnError::AlreadyBurned);
        if (hasDisc && (wasEmpty || (!state.Failed() && space.used == 0)))
            return {};
        wasEmpty = wasEmpty || state.Is(BurnError::NoDisc);
        // This is both the pause between polls and the place where a cancel is noticed.
        if (task.WaitForStop(kDiscPollMs))
            return BurnError::Cancelled;
    }
    // Time has run out. WriteCopies passes this on as a failure, unlike a cancel.
    return BurnError::NoDisc;
}

// The tray opens first, if the settings allow it. With hidden messages nobody can answer, so the
// drive is watched instead.
BurnErrorCode ChangeDisc(Messages& messages, const LDiskBurnSettings& settings, int nextCopy)
{
    EjectDisc(settings);
    if (messages.IsHidden())
        return WaitForAnotherDisc(messages);
    const bool goOn = messages.Confirm({.text = std::string(kInsertDiscText),
                                        .title = FormatString("Ready to burn copy %d", nextCopy),
                                        .buttons = {"Continue", "Cancel"},
                                        .escape = Answer::Second});
    return goOn ? BurnError::None : BurnError::Cancelled;
}

} // namespace

BurnErrorCode ReportOutcome(Messages& messages, BurnErrorCode outcome, std::string_view successText,
                            CompilationType type)
{
    // The outcome is a copy, and the changed one is returned, so callers see a success as well.
    if (outcome.Is(BurnError::VerificationCancelled)) {
        outcome.Set(BurnError::None);
        successText = "User canceled the Disc Verification. Disc burned successfully.";
    }
    ShowBurnErrors(messages, successText, outcome, type);
    return outcome;
}

void LoadDisc(const LDiskBurnSettings& settings)
{
    if (settings.loadEject)
        EjectOrCloseTray(settings.drive, TrayAction::Close);
}

void EjectDisc(const LDiskBurnSettings& settings)
{
    if (settings.loadEject)
        EjectOrCloseTray(settings.drive, TrayAction::Eject);
}

std::string NameAudioTracks(const DiscInfo& disc)
{
    return disc.audioTrackCount == 1 ? std::string("an audio track")
                                     : FormatString("%d audio tracks", disc.audioTrackCount);
}

BurnErrorCode WaitForAnotherDisc(Messages& messages)
{
    messages.Log(kInsertDiscText);
    BurnErrorCode outcome;
    const TaskResult result = messages.RunTask(kInsertDiscText, [&](LTaskContext& task) {
        outcome = PollForAnotherDisc(task);
        return ToTaskResult(outcome);
    });
    return GetJobOutcome(result, outcome);
}

// With 3 copies set, the disc is changed twice, before copies 2 and 3. The count is tested after
// writing, so even a setting of 0 writes one copy. An image file is written once.
BurnErrorCode WriteCopies(Messages& messages, const LDiskBurnSettings& settings,
                          const std::function<BurnErrorCode()>& writeCopy)
{
    for (int copy = 1;; ++copy) {
        const BurnErrorCode outcome = writeCopy();
        if (outcome.Failed() || copy >= settings.copies || settings.drive == kImageFileDrive)
            return outcome;
        // A cancel here returns the outcome of the copy just written, which succeeded. A wait that
        // timed out or found no drive is returned as the error it is.
        if (const BurnErrorCode change = ChangeDisc(messages, settings, copy + 1); change.Failed())
            return change.Is(BurnError::Cancelled) ? outcome : change;
    }
}

void LogNearlySilentTrack(Messages& messages, std::string_view name)
{
    messages.Log(FormatString("%s is nearly silent, so normalizing raised it by no more than %g dB.",
                              messages.Name(name), kLargestNormalizeGainDb));
}

BurnErrorCode CheckNotSource(const std::string& output, const std::string& source)
{
    if (!IsSameFile(output, source))
        return {};
    return MakeFileError(BurnError::ImageWriteFailed, output, "it is one of the files to be burned");
}

SingleBurnChoices::~SingleBurnChoices()
{
    // The drive is put back only if "Image File" was chosen during this object's life. A change to
    // another real drive stays, and so does an image drive that was set from the start.
    const bool choseImage = m_settings.drive == kImageFileDrive && m_drive != kImageFileDrive;
    // With nothing to take back, the settings are not saved.
    if (!choseImage && !m_settings.bootable)
        return;
    if (choseImage)
        m_settings.drive = m_drive;
    m_settings.bootable = false;
    m_settings.Save();
}

void TellOfOverburning(Messages& messages, bool audio, uint32_t sourceSectors, const MediaSpace& target,
                       bool overburnsAtOnce)
{
    // Stays silent when the data fits exactly, and when the capacity is 0, which gives nothing to
    // compare with.
    if (!overburnsAtOnce || GetMediaTypeClass(target.mediaType) != MediaClass::Cd || target.capacity == 0 ||
        sourceSectors <= target.capacity)
        return;
    const auto figure = [audio](uint32_t sectors, bool exactly) {
        // Multiplied in 64 bits before dividing, which keeps the milliseconds: at the 75 sectors
        // per second of a CD, 360,000 sectors give 4,800,000 ms, or 80 minutes.
        const int64_t ms = int64_t{sectors} * 1000 / cd::kSectorsPerSecond;
        if (audio)
            return exactly ? FormatTimeHmsMillis(ms) : FormatTimeHmsRounded(ms);
        const uint64_t bytes = uint64_t{sectors} * kSectorSize;
        return exactly ? FormatString("%llu bytes", static_cast<unsigned long long>(bytes))
                       : std::string(Trim(FormatByteSize(bytes)));
    };
    // Rounding can make both figures read the same, and the message would then contradict itself.
    // In that case both are given exactly: 360,010 sectors of audio exceed 360,000 by only 133 ms.
    const bool alike = figure(sourceSectors, false) == figure(target.capacity, false);
    const std::string source = figure(sourceSectors, alike);
    const std::string capacity = figure(target.capacity, alike);
    const std::string_view disc = GetMediaClassName(GetMediaTypeClass(target.mediaType));
    messages.Log((audio ? FormatString("The tracks, %s, are longer than a %s holds (%s)", source, disc, capacity)
                        : FormatString("The data, %s, is more than a %s holds (%s)", source, disc, capacity)) +
                 "; Overburn is on, so the disc is burned all the same.");
}

} // namespace tolvane
