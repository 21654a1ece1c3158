#include "app/jobs/drive_tasks.h"
#include "app/mainwindow/main_dialog.h"
#include "audio/effects/sound_tasks.h"
#include "base/descriptor.h"
#include "base/file.h"
#include "base/format.h"
#include "base/interruption.h"
#include "base/memory_shortage.h"
#include "base/path.h"
#include "base/scope_exit.h"
#include "base/settings.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr int kFailureStatus = 1;

constexpr std::string_view kInterruptedText = "Tolvane was asked to end before it finished this command line.";

constexpr std::string_view kUserWorkText =
    "Tolvane is open with a compilation in its window, so this hidden command line was refused and nothing was done. "
    "Run it once that window is closed.";

// A list is read a line at a time, however long it is. Relative paths are of the folder that the launch was made in.
AddEnd AddPathList(Adder& adder, Messages& messages, const std::string& listPath, const std::string& folder,
                   AddPlace place)
{
    LTextLineReader list(listPath);
    if (!list.IsOpen()) {
        messages.LogSkipped(listPath, "the list cannot be read: " + DescribeOpenError(list.Error()));
        return AddEnd::Done;
    }
    size_t tooLong = 0;
    const PathSource paths = [&]() -> std::optional<std::string> {
        for (std::string line;;) {
            const LTextLineReader::Line read = list.ReadLine(line);
            if (read == LTextLineReader::Line::End)
                return std::nullopt;
            if (read == LTextLineReader::Line::TooLong)
                ++tooLong;
            else if (!line.empty())
                return folder.empty() ? line : ResolveRelativePath(folder, line);
        }
    };
    const AddEnd end = adder.AddList(paths, listPath, place);
    if (tooLong > 0)
        messages.Log(FormatString("Skipped %d lines of the list %s that are longer than any path", tooLong,
                                  messages.Name(listPath)));
    if (list.Error() != 0)
        messages.LogSkipped(listPath, "the list cannot be read to its end: " + SystemErrorText(list.Error()));
    return end;
}

// Whether the compilation is an audio CD, or may become one in the steps of the line.
bool MayBurnAudioCd(const CommandLine& line, CompilationType type)
{
    return type == CompilationType::AudioCd || std::ranges::any_of(line.steps, [](const CommandLine::Step& step) {
               return step.action == CommandLine::Action::SwitchType || step.action == CommandLine::Action::LoadProject;
           });
}

} // namespace

void MainDialog::HandleCommandLine(const LStringList& arguments, LaunchReply reply)
{
    if (m_jobRunning) {
        PrintLines(kBusyWithDiscJobText);
        return reply.Send({.status = kFailureStatus, .text = std::string(kBusyWithDiscJobText)});
    }
    CommandLine line = ParseCommandLine(arguments);
    if (!line.hide.value_or(false) && RefuseWithoutDisplay(reply))
        return;
    if (line.type || line.typeFollowsDisc || !line.steps.empty() || line.HasJob())
        m_timers.KillTimer(kStartUpTimer);
    m_heldLines.push_back({std::move(line), std::move(reply)});
    if (IsBusy()) {
        HoldForUser();
        m_timers.SetTimer(kHeldCommandLineTimer, 0);
    } else
        RunOperation([this] { RunHeldCommandLines(); });
}

// A hidden run shows no window while it works: its questions would then wait for a user. A launch that asks for the
// window meanwhile has it once the lines have run, unless one of them ends the program.
void MainDialog::BringForwardOnLaunch()
{
    if (m_messages.IsHidden() && (IsBusy() || m_jobRunning))
        m_showWhenIdle = true;
    else
        LMainWindow::BringForwardOnLaunch();
}

// A line waits behind the work under way, but not for as long as a dialog or a question waits for its user.
void MainDialog::HoldForUser()
{
    std::string reason;
    if (const std::optional<std::string> question = m_messages.GetOpenQuestion())
        reason = FormatString("its message box \"%s\" is open", m_messages.Name(*question));
    else if (const std::optional<std::string> modal = GetModalWindowTitle(); modal && !m_messages.IsBusy())
        reason = FormatString("its window \"%s\" is open", m_messages.Name(*modal));
    for (const HeldLine& held : m_heldLines)
        held.reply.HoldFor(reason);
}

void MainDialog::RunHeldCommandLines()
{
    while (!m_heldLines.empty()) {
        const HeldLine held = std::move(m_heldLines.front());
        m_heldLines.pop_front();
        RunCommandLine(held);
    }
    if (std::exchange(m_showWhenIdle, false) && !m_quitWhenIdle)
        LMainWindow::BringForwardOnLaunch();
    // Their launches have their answers; the window's user reads the same now, unless the window is to close.
    if (!m_quitWhenIdle)
        m_messages.ShowHeldNotices();
}

void MainDialog::RunCommandLine(const HeldLine& held)
{
    // A script does not burn what the user has put together in the window, nor add to it, empty it, rename it or
    // turn it into another kind of disc.
    const CommandLine& line = held.line;
    if (!held.reply.Begin())
        return; // its launch has gone, or it waited too long: it has been told so
    // A line that is wrong in itself is told what is wrong with it.
    if (held.reply && line.hide.value_or(false) && line.HasWork() && !line.IsWrong() && !m_messages.IsHidden() &&
        !m_compilation.IsEmpty()) {
        PrintLines(kUserWorkText);
        return held.reply.Send({.status = kFailureStatus, .text = std::string(kUserWorkText)});
    }
    // The program's own line says what became of it on standard error as soon as it is known, as a handed-over
    // line's launch does; the window's boxes wait until the line has run.
    m_messages.StartTranscript(!held.reply);
    // What the line builds in a window that holds no work of the user's is the line's own.
    const bool ownCompilation = m_compilation.IsEmpty() || !m_compilation.IsModified();
    // A launch without -hide wants to see the window, also where earlier lines left it hidden.
    if (held.reply && !line.hide && !line.IsWrong())
        SetHidden(false);
    // A line that its launch's signal ends, or whose question the user backs out of, leaves nothing half done.
    // A compilation too large to be recorded as well is not brought back.
    std::optional<CompilationRecord> before;
    if (!line.IsWrong() && line.ChangesCompilation() && !RunsWithinMemory([&] { before = m_projects.Record(); }))
        before.reset();
    // So are the settings that it changed, and those that the jobs and the putting back of the compilation change.
    SettingsJournal settingsBefore;
    m_messages.TakeRefusal(); // one that ended an earlier line, or no line
    m_jobWorked = false;
    // Each step and job that can run out of memory fails by itself; this is for what lies between them.
    bool succeeded = false;
    if (!RunsWithinMemory([&] { succeeded = CarryOut(line, held.reply.GetFolder()); }))
        m_messages.ShowError("There is not enough memory to carry out this command line.");
    const std::optional<std::string> refusal = succeeded ? std::nullopt : m_messages.TakeRefusal();
    // From here on the launch's signal ends nothing, and does not cut the restoring short. Jobs that all worked were
    // not cut by it: the line was carried out, whenever the signal came.
    const bool takenBack = held.reply.Finish(succeeded && line.HasJob());
    // The program's own line that a signal ends leaves the settings as the next start is to find them.
    const bool endedBySignal = !held.reply && !succeeded && GetJobInterruption() != 0;
    if (before && (takenBack || refusal))
        RestoreCompilation(*before);
    if (takenBack || refusal || endedBySignal)
        PutBackSettings(settingsBefore);
    if (refusal && !takenBack)
        m_messages.Log(
            FormatString("%s, so %s.", *refusal, m_jobWorked ? "nothing more was done" : "nothing was done"));
    // A line that ends the program does not ask whether to save what it built itself.
    if (succeeded && !takenBack && line.exit && ownCompilation)
        m_compilation.SetModified(false);
    EndCommandLine(held, succeeded && !takenBack, takenBack);
}

void MainDialog::RestoreCompilation(const CompilationRecord& record)
{
    EndInteraction();
    m_player.Forget();
    const QuietScope quiet(m_messages);
    // Half of it would be taken for all of it.
    if (!RunsWithinMemory([&] { m_projects.Restore(record); })) {
        m_compilation.Clear();
        m_messages.Log("There is not enough memory to bring back the compilation as it was, so it has been emptied.");
    }
    UpdateDiscTypeUi();
}

void MainDialog::PutBackSettings(SettingsJournal& journal)
{
    journal.PutBack();
    m_burnSettings.Load();
    m_controls.ShowNormalizeLevel(kNormalizeLevelSetting.Exists() ? kNormalizeLevelSetting.Get() : 0);
    UpdateControls();
}

bool MainDialog::CarryOut(const CommandLine& line, const std::string& listFolder)
{
    if (line.IsWrong()) {
        ReportWrongLine(line);
        return false;
    }
    // A script that hands over a hidden line must not make a window vanish that holds the user's unsaved work: it
    // would then be closed without asking. Its questions go to the user instead.
    const bool holdsUnsavedWork = !m_messages.IsHidden() && m_compilation.IsModified() && !m_compilation.IsEmpty();
    if (line.hide && !(*line.hide && holdsUnsavedWork))
        SetHidden(*line.hide);
    const std::string imagePath = ChooseTarget(line, listFolder);
    if (line.typeFollowsDisc) {
        EjectOrCloseTray(line.drive && imagePath.empty() ? m_burnSettings.drive : kImageFileDrive, TrayAction::Close);
        ReadTargetDisc();
        SwitchTo(GetDataTypeForMedia(imagePath.empty() ? m_target.disc.space.mediaType : MediaType::ImageFile),
                 SwitchOrigin::Program);
    } else if (line.type) {
        SwitchTo(*line.type, SwitchOrigin::Program);
    }

    // Nobody can give a hidden line's burn another disc, nor tell it to go on where its tracks are longer than the
    // disc holds: unless Overburn lets them be, what must be rendered of them is held to that disc from the start.
    const ScopeExit forAnyDisc([this] { m_addsForTargetDisc = false; });
    m_addsForTargetDisc = line.burn && m_messages.IsHidden() && imagePath.empty() &&
                          m_burnSettings.drive != kImageFileDrive && !m_burnSettings.overburn &&
                          MayBurnAudioCd(line, m_compilation.Type());
    if (m_addsForTargetDisc)
        ReadTargetDisc();
    // A question that the user backs out of ends the line where it was asked.
    bool succeeded = !m_messages.HasRefusal();
    for (const CommandLine::Step& step : line.steps) {
        const QuietScope quiet(m_messages);
        succeeded = succeeded && RunStep(step, listFolder) && !m_messages.HasRefusal();
    }
    UpdateControls();
    // No job runs on what a signal left of the compilation.
    if (const int signal = GetJobInterruption(); signal != 0) {
        if (line.HasJob()) {
            m_messages.Log(FormatString("%s before the jobs of this command line began, so none of them ran.",
                                        DescribeInterruption(signal)));
        }
        return false;
    }
    return succeeded && RunJobs(line, imagePath, listFolder);
}

// The line is refused before it changes anything, the window's being shown or hidden included. A hidden line says so
// on standard error even where the window is shown: a box there would wait for a click that no script gives.
void MainDialog::ReportWrongLine(const CommandLine& line)
{
    const bool wasHidden = m_messages.IsHidden();
    const ScopeExit restore([&] { m_messages.SetHidden(wasHidden); });
    m_messages.SetHidden(wasHidden || line.hide.value_or(false));
    std::string text;
    if (line.afterProject) {
        const LStringList& rest = line.afterProject->arguments;
        std::string names;
        for (const std::string& argument : rest)
            names += (names.empty() ? "" : " ") + m_messages.Name(argument);
        text = FormatString("%s %s the project %s, which must come last, so nothing was done.", names,
                            rest.size() == 1 ? "follows" : "follow", m_messages.Name(line.afterProject->project));
    } else if (line.switchWithoutValue) {
        text = FormatString("%s needs a value, so nothing was done.", *line.switchWithoutValue);
    } else if (line.unknownSwitch) {
        text = FormatString("%s: unknown switch, so nothing was done.", m_messages.Name(*line.unknownSwitch));
    } else {
        const CommandLine::WrongValue& wrong = *line.wrongValue;
        text =
            FormatString("%s %s: %s, so nothing was done.", wrong.switchName, m_messages.Name(wrong.value), wrong.rule);
    }
    // Whoever started the program from a terminal or a script reads it there too.
    if (!m_messages.IsHidden() && !m_messages.IsPrintingNotices())
        PrintLines(text);
    m_messages.ShowError(text);
}

void MainDialog::EndCommandLine(const HeldLine& held, bool succeeded, bool takenBack)
{
    // The status of a handed-over line is its sender's; this process ends with that of its own line.
    const int status = succeeded ? 0 : kFailureStatus;
    // A failure keeps a window open for the user to see, unless a script is waiting for the end. A hidden run stays
    // hidden: its standard error has said what went wrong, and a window that appears unasked would ask questions.
    // A refused line does nothing, not even end the program: what earlier lines built stays. Only a hidden run whose
    // own line was refused ends, since it has nothing to do and nobody to see it.
    // Nor does a line whose launch has been ended.
    const bool refused = held.line.IsWrong();
    const bool quit = refused ? !held.reply && m_messages.IsHidden()
                              : !takenBack && held.line.exit && (succeeded || m_messages.IsHidden());
    if (held.reply) {
        // A job that a signal cancelled says nothing of its own.
        std::string text = m_messages.TakeTranscript();
        if (!succeeded && IsInterrupted()) // a line's own launch says why it ended
            text += FormatString("\n%s", kInterruptedText);
        HandOverReply answer{.status = status, .text = std::move(text), .seen = !m_messages.IsHidden()};
        // The user of the window may still keep it open, and the launch's signal still take the end back.
        if (quit) {
            held.reply.HoldEnd();
            m_quitLines.emplace_back(held.reply, std::move(answer));
        } else {
            held.reply.Send(std::move(answer));
        }
    } else {
        m_messages.TakeTranscript();
        // Whatever ends the process later, the close box, a later -exit or Confirm Exit, it ends with this.
        SetExitStatus(status);
    }
    if (quit)
        QuitWhenIdle();
}

// The quit waits for the work under way and for the lines that came meanwhile, which may also want to end it.
void MainDialog::QuitWhenIdle()
{
    m_quitWhenIdle = true;
    m_timers.SetTimer(kQuitTimer, 0);
}

bool MainDialog::IsQuitTakenBack() const
{
    return std::ranges::any_of(m_quitLines, [](const auto& line) { return line.first.GetTakenBack() != 0; });
}

void MainDialog::AnswerQuitLines(bool quitting)
{
    for (auto& [reply, answer] : std::exchange(m_quitLines, {})) {
        if (reply.GetTakenBack() != 0) {
            answer.status = kFailureStatus;
            answer.text += std::string(answer.text.empty() ? "" : "\n") + "Tolvane did not end.";
        } else if (!quitting) {
            answer.status = kFailureStatus;
            answer.text += std::string(answer.text.empty() ? "" : "\n") +
                           "Tolvane did not end: the user of its window kept it open.";
        }
        reply.Send(std::move(answer));
    }
    if (!quitting)
        m_messages.ShowHeldNotices();
}

void MainDialog::DropHeldLines()
{
    for (const HeldLine& held : std::exchange(m_heldLines, {}))
        held.reply.Send({.status = kFailureStatus, .text = std::string(kInstanceEndedText)});
}

// Selects the recorder that the line names. A name that no recorder has is the path of an image, which is returned;
// where it names a drive past those that can be used, the line is told so.
std::string MainDialog::ChooseTarget(const CommandLine& line, const std::string& launchFolder)
{
    m_burnSettings.Load();
    if (!line.drive)
        return {};
    const int drive = FindBurnerIndexByName(*line.drive);
    if (drive == kImageFileDrive) {
        ExplainUnknownDrive(m_messages, NameTargetAsGiven(*line.drive, launchFolder));
        return *line.drive;
    }
    m_burnSettings.drive = drive;
    m_burnSettings.Save();
    if (!m_messages.IsHidden())
        m_capacityThread.Restart();
    return {};
}

// A damaged file that the line names fails it, and so does one that its disc cannot hold: burning the others would
// give a disc without it.
bool MainDialog::RunStep(const CommandLine::Step& step, const std::string& listFolder)
{
    const AddPlace place{.folder = &m_views.tree.SelectedFolder()};
    const size_t refusedBefore = m_adder.RefusedFileCount();
    switch (step.action) {
        using enum CommandLine::Action;
    case SwitchType:
        SwitchTo(static_cast<CompilationType>(step.number), SwitchOrigin::Program);
        break;
    case SetNormalizeLevel:
        this->SetNormalizeLevel(step.number);
        break;
    case Clear:
        ClearAll(false);
        break;
    case SetLabel:
        m_compilation.SetLabel(step.text);
        break;
    case LoadProject:
        return OpenProject(step.text, ReplacedWork::Named) && m_adder.RefusedFileCount() == refusedBefore;
    case AddPath:
        return AddingCarriesOn(m_adder.AddPath(step.text, place), step.text) &&
               m_adder.RefusedFileCount() == refusedBefore;
    case AddList:
        return AddingCarriesOn(AddPathList(m_adder, m_messages, step.text, listFolder, place), step.text) &&
               m_adder.RefusedFileCount() == refusedBefore;
    case SetCopies:
        m_burnSettings.copies = step.number;
        m_burnSettings.Save();
        break;
    }
    return m_adder.RefusedFileCount() == refusedBefore;
}

// An adding that the user cancels ends the line, and what the user chose to keep of it stays.
bool MainDialog::AddingCarriesOn(AddEnd end, const std::string& named)
{
    if (end == AddEnd::Done)
        return true;
    if (end == AddEnd::OutOfMemory) // which has been said
        return false;
    m_messages.Log(FormatString("The adding of %s was cancelled, so nothing more was done; what it had added %s.",
                                m_messages.Name(named), end == AddEnd::Discarded ? "was discarded" : "is kept"));
    return false;
}

bool MainDialog::RunJobs(const CommandLine& line, const std::string& imagePath, const std::string& launchFolder)
{
    // A mistyped name must not send these to whatever drive was used last.
    if (!imagePath.empty() && (line.erase || line.imageToCreate || line.copyTarget)) {
        m_messages.ShowError(FormatString("There is no drive named \"%s\".",
                                          m_messages.Name(NameTargetAsGiven(imagePath, launchFolder))));
        return false;
    }
    if (!imagePath.empty() && (line.burn || line.imageToWrite))
        ExplainImageTarget(m_messages, imagePath, launchFolder,
                           line.imageToWrite || m_compilation.Type() != CompilationType::AudioCd);
    // A signal's cancellation is named by the job; the user's in the window would leave the line's failure unsaid.
    // A job that refused its work has said why, and a question that the user backed out of is named with the line.
    const auto run = [&](bool wanted, std::string_view job, const std::function<BurnErrorCode(DiscJobs&)>& work) {
        if (!wanted)
            return true;
        const int texts = m_messages.CountTexts();
        const int cancels = m_messages.CountCancels();
        const BurnErrorCode outcome = RunJob(work);
        const bool cancelled = m_messages.CountCancels() != cancels || m_messages.CountTexts() == texts;
        if (outcome.Is(BurnError::Cancelled) && GetJobInterruption() == 0 && cancelled && !m_messages.HasRefusal())
            m_messages.Log(FormatString("%s was cancelled.", job));
        m_jobWorked = m_jobWorked || !outcome.Failed();
        // Backed out of, a question ends the line also where its job went well, as Cancel between two copies does.
        return !outcome.Failed() && !m_messages.HasRefusal();
    };
    return run(line.erase, "The erase",
               [&](DiscJobs& jobs) { return jobs.EraseDisc(true, line.HasJobAfterErase()); }) &&
           run(line.burn, "The burn", [&](DiscJobs& jobs) { return jobs.Burn(imagePath); }) &&
           run(line.imageToWrite.has_value(), "The writing of the image",
               [&](DiscJobs& jobs) { return jobs.BurnIsoImage(*line.imageToWrite, imagePath); }) &&
           run(line.imageToCreate.has_value(), "The creation of the image",
               [&](DiscJobs& jobs) { return jobs.CreateIsoFromDisc(*line.imageToCreate); }) &&
           run(line.copyTarget.has_value(), "The copy",
               [&](DiscJobs& jobs) { return jobs.CopyDisc(*line.copyTarget); });
}

void MainDialog::SetHidden(bool hidden)
{
    if (hidden == m_messages.IsHidden())
        return;
    m_messages.SetHidden(hidden);
    Show(!hidden);
    if (hidden)
        m_timers.KillTimer(kStartUpTimer);
    else if (!m_jobRunning)
        m_capacityThread.Restart();
    UpdateControls();
}

} // namespace tolvane
