#include "app/mainwindow/main_dialog.h"
#include "base/file.h"

namespace tolvane {
namespace {

constexpr int kFailureStatus = 1;

LStringList ReadPathList(Messages& messages, const std::string& listPath)
{
    const std::optional<std::string> list = ReadTextFileUtf8(listPath);
    if (!list) {
        messages.Log(FormatString("Skipped %s: the list cannot be read", listPath));
        return {};
    }
    LStringList paths;
    for (const std::string_view line : SplitLines(*list)) {
        if (!line.empty())
            paths.emplace_back(line);
    }
    return paths;
}

} // namespace

void MainDialog::HandleCommandLine(const LStringList& arguments)
{
    if (m_jobRunning)
        return m_messages.Log("Tolvane Disc Burning is busy burning a disc, try again once it is finished");
    const CommandLine& line = m_heldLines.emplace_back(ParseCommandLine(arguments));
    if (line.type || line.typeFollowsDisc || !line.steps.empty() || line.erase || line.HasJobAfterErase())
        m_timers.KillTimer(kStartUpTimer);
    if (IsBusy())
        m_timers.SetTimer(kHeldCommandLineTimer, 0);
    else
        RunOperation([this] { RunHeldCommandLines(); });
}

void MainDialog::RunHeldCommandLines()
{
    while (!m_heldLines.empty()) {
        const CommandLine line = std::move(m_heldLines.front());
        m_heldLines.pop_front();
        RunCommandLine(line);
    }
}

void MainDialog::RunCommandLine(const CommandLine& line)
{
    // A script that hands over a hidden line must not make a window vanish that holds the user's unsaved work: it
    // would then be closed without asking. Its questions go to the user instead.
    const bool holdsUnsavedWork = !m_messages.IsHidden() && m_compilation.IsModified() && !m_compilation.IsEmpty();
    if (line.hide && !(*line.hide && holdsUnsavedWork))
        SetHidden(*line.hide);
    if (line.switchWithoutValue) {
        m_messages.ShowError(FormatString("%s needs a value, so nothing was done.", *line.switchWithoutValue));
        return EndCommandLine(line, false);
    }
    const std::string imagePath = ChooseTarget(line);
    if (line.typeFollowsDisc) {
        EjectOrCloseTray(line.drive && imagePath.empty() ? m_burnSettings.drive : kImageFileDrive, TrayAction::Close);
        ReadTargetDisc();
        SwitchTo(GetDataTypeForMedia(imagePath.empty() ? m_target.disc.space.mediaType : MediaType::ImageFile),
                 SwitchOrigin::Program);
    } else if (line.type) {
        SwitchTo(*line.type, SwitchOrigin::Program);
    }

    bool succeeded = true;
    for (const CommandLine::Step& step : line.steps) {
        const QuietScope quiet(m_messages);
        succeeded = succeeded && RunStep(step);
    }
    UpdateControls();
    EndCommandLine(line, succeeded && RunJobs(line, imagePath));
}

void MainDialog::EndCommandLine(const CommandLine& line, bool succeeded)
{
    // A failure keeps a window open for the user to see, unless a script is waiting for the end.
    if (line.exit && (succeeded || m_messages.IsHidden())) {
        SetExitStatus(succeeded ? 0 : kFailureStatus);
        PostCommandToSelf(kCommandCancel);
    } else if (!succeeded) {
        SetHidden(false);
    }
}

// Selects the recorder that the line names. A name that no recorder has is the path of an image, which is returned.
std::string MainDialog::ChooseTarget(const CommandLine& line)
{
    m_burnSettings.Load();
    if (!line.drive)
        return {};
    const int drive = FindBurnerIndexByName(*line.drive);
    if (drive == kImageFileDrive)
        return *line.drive;
    m_burnSettings.drive = drive;
    m_burnSettings.Save();
    if (!m_messages.IsHidden())
        m_capacityThread.Restart();
    return {};
}

bool MainDialog::RunStep(const CommandLine::Step& step)
{
    const AddPlace place{.folder = &m_views.tree.SelectedFolder()};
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
        return OpenProject(step.text);
    case AddPath:
        m_adder.AddPath(step.text, place);
        break;
    case AddList:
        m_adder.AddFiles(ReadPathList(m_messages, step.text), place);
        break;
    case SetCopies:
        m_burnSettings.copies = step.number;
        m_burnSettings.Save();
        break;
    }
    return true;
}

bool MainDialog::RunJobs(const CommandLine& line, const std::string& imagePath)
{
    // A mistyped name must not send these to whatever drive was used last.
    if (!imagePath.empty() && (line.erase || line.imageToCreate || line.copyTarget)) {
        m_messages.ShowError(FormatString("There is no drive named \"%s\".", imagePath));
        return false;
    }
    const auto run = [&](bool wanted, const std::function<BurnErrorCode(DiscJobs&)>& job) {
        return !wanted || !RunJob(job).Failed();
    };
    return run(line.erase, [&](DiscJobs& jobs) { return jobs.EraseDisc(true, line.HasJobAfterErase()); }) &&
           run(line.burn, [&](DiscJobs& jobs) { return jobs.Burn(imagePath); }) &&
           run(line.imageToWrite.has_value(),
               [&](DiscJobs& jobs) { return jobs.BurnIsoImage(*line.imageToWrite, imagePath); }) &&
           run(line.imageToCreate.has_value(),
               [&](DiscJobs& jobs) { return jobs.CreateIsoFromDisc(*line.imageToCreate); }) &&
           run(line.copyTarget.has_value(), [&](DiscJobs& jobs) { return jobs.CopyDisc(*line.copyTarget); });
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
