#include "app/compilation/project_store.h"

#include "app/app_settings.h"
#include "authoring/menus/template_store.h"
#include "base/file.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/format.h"
#include "base/interruption.h"
#include "base/memory_shortage.h"
#include "base/path.h"
#include "gui/controls/file_panels.h"

namespace tolvane {
namespace {

FilePanel MakeProjectPanel(std::string title, std::string_view defaultFolder)
{
    return {.title = std::move(title),
            .folder = GetFolderSetting(kProjectFolderSetting, defaultFolder),
            .filter = {{"Tolvane Project (*.tvp)", "*.tvp"}},
            .defaultExtension = "tvp"};
}

// A project empties the compilation first, so whatever the line or earlier lines put there is gone.
std::string NameWhatAProjectReplaces(const Messages& messages, const Compilation& compilation,
                                     const std::string& project)
{
    if (compilation.IsEmpty())
        return {};
    constexpr size_t kMostNamesShown = 10;
    const LStringList paths = compilation.CollectFilePaths();
    std::string names;
    for (size_t index = 0; index < std::min(paths.size(), kMostNamesShown); ++index)
        names += (index ? ", " : "") + messages.Name(paths[index]);
    if (paths.size() > kMostNamesShown)
        names += FormatString(" and %d more", paths.size() - kMostNamesShown);
    return FormatString("The project %s replaces the compilation, which held %s.", messages.Name(project),
                        names.empty() ? std::string("only folders") : names);
}

// A file that is there but was refused for what it holds has told why, and is counted among those found.
void ReportMissingFiles(Messages& messages, CompilationType type, const ProjectCounts& counts)
{
    if (counts.missing == 0)
        return;
    const int found = counts.found + counts.refused;
    if (found == 0)
        return messages.ShowError("Project opened, but none of the referenced files were found on this computer.",
                                  "Project Files Not Found");
    messages.ShowInformation(FormatString("%s project opened, found %d of %d files.", GetCompilationTypeName(type),
                                          found, found + counts.missing),
                             "Project Files Found");
}

} // namespace

void ProjectStore::NewProject()
{
    m_compilation.Clear();
    m_compilation.SetProjectPath({});
    const CompilationType type = kDiscTypeSetting.Get();
    m_switcher.SwitchTo(IsCompilableType(type) ? type : kDiscTypeSetting.fallback);
    DeleteFolderTree(GetCurrentTemplateFolder());
}

bool ProjectStore::SaveProject()
{
    return m_compilation.ProjectPath().empty() ? SaveProjectAs() : SaveProjectTo(m_compilation.ProjectPath());
}

bool ProjectStore::SaveProjectAs()
{
    if (!HasSomethingToSave())
        return false;
    const std::string& current = m_compilation.ProjectPath();
    FilePanel panel = MakeProjectPanel("Save Project", GetMoviesFolder());
    const std::optional<std::string> path =
        ShowSaveFileDialog(m_messages.Parent(), panel, current.empty() ? kUntitledProject : current);
    if (!path) {
        m_messages.NoteRefusal("The file dialog \"Save Project\" was cancelled");
        return false;
    }
    kProjectFolderSetting.Set(panel.folder);
    return SaveProjectTo(*path);
}

bool ProjectStore::SaveProjectTo(const std::string& path)
{
    if (!HasSomethingToSave())
        return false;
    if (IsFileLocked(path) || !WriteXmlFile(path, WriteProject(m_compilation), "<?xml version=\"1.0\"?>\n", -1)) {
        m_messages.ShowError(FormatString("Unable to save project to %s", m_messages.Name(path)), "Save Error");
        return false;
    }
    m_compilation.SetProjectPath(path);
    m_compilation.SetModified(false);
    return true;
}

bool ProjectStore::OpenProject(std::string path, ReplacedWork replaced)
{
    if (path.empty()) {
        FilePanel panel = MakeProjectPanel("Select a project file to open", {});
        path = ShowOpenFileDialog(m_messages.Parent(), panel).value_or("");
        if (path.empty())
            return false;
        kProjectFolderSetting.Set(panel.folder);
    }
    // Far more than the largest compilation needs, and little enough to be read into memory as a tree.
    constexpr uint64_t kLargestProjectBytes = 64 << 20;
    if (GetFileSize(path).value_or(0) > kLargestProjectBytes) {
        m_messages.ShowError(
            FormatString("This file is too large to be a Tolvane Project: a project file holds at most %d MB.",
                         kLargestProjectBytes >> 20),
            "Invalid File");
        return false;
    }
    // What is read only in part belongs to no file: once the compilation was emptied for the project, it is left
    // empty. Otherwise nothing has changed.
    bool replacing = false;
    bool opened = false;
    if (RunsWithinMemory([&] { opened = OpenProjectFile(path, replaced, replacing); }))
        return opened;
    if (replacing) {
        m_compilation.Clear();
        m_compilation.SetProjectPath({});
        DeleteFolderTree(GetCurrentTemplateFolder());
    }
    ShowProjectTooLarge(path);
    return false;
}

void ProjectStore::ShowProjectTooLarge(const std::string& path)
{
    m_messages.ShowError(FormatString("There is not enough memory to open the project %s.", m_messages.Name(path)),
                         "Invalid File");
}

bool ProjectStore::OpenProjectFile(const std::string& path, ReplacedWork replaced, bool& replacing)
{
    // A project carries its menu template, which is read as a template is.
    XmlParseResult parsed = LoadXmlFile(path, GetProjectReading());
    std::optional<LXmlNode> document = std::move(parsed.root);
    const std::optional<CompilationType> type = document ? GetProjectType(*document) : std::nullopt;
    if (!type) {
        // The quoted text alone would call a missing or unreadable file invalid.
        if (!document)
            m_messages.Log(parsed.error);
        // A sound project that cannot be held is no invalid one.
        if (parsed.outOfMemory)
            ShowProjectTooLarge(path);
        else
            m_messages.ShowError("This file is not a valid Tolvane Project.", "Invalid File");
        return false;
    }

    // A hidden run names what the project replaces instead, once it has.
    if (!m_messages.IsHidden() && !ConfirmReplacingWork())
        return false;
    const std::string replacedText =
        replaced == ReplacedWork::Named ? NameWhatAProjectReplaces(m_messages, m_compilation, path) : "";

    ProjectCounts counts;
    replacing = true;
    if (Load(std::move(*document), *type, counts) != TaskResult::Done)
        return false;
    if (!replacedText.empty())
        m_messages.Log(replacedText);
    if (counts.full)
        return true;
    m_compilation.SetProjectPath(GetAbsolutePath(path));
    m_compilation.SetModified(false);
    ReportMissingFiles(m_messages, *type, counts);
    return true;
}

TaskResult ProjectStore::Load(LXmlNode document, CompilationType type, ProjectCounts& counts)
{
    // What is read only in part belongs to neither file, and must not be saved over one of them.
    m_compilation.Clear();
    m_compilation.SetProjectPath({});
    m_switcher.SwitchTo(type, SwitchOrigin::Project);
    const TaskResult result = m_messages.RunTask("Loading files", [&](LTaskContext& task) {
        counts = ReadProject(task, std::move(document), m_compilation, m_adder, m_messages);
        return counts.stopped && !counts.full ? TaskResult::Cancelled : TaskResult::Done;
    });
    m_adder.ReportSkipped();
    return result;
}

CompilationRecord ProjectStore::Record() const
{
    return {WriteProject(m_compilation, true), m_compilation.ProjectPath(), m_compilation.IsModified(),
            m_compilation.Label()};
}

void ProjectStore::Restore(const CompilationRecord& record)
{
    ProjectCounts counts;
    Load(record.project, GetProjectType(record.project).value_or(m_compilation.Type()), counts);
    if (!m_compilation.HasProjectLabel())
        m_compilation.PutBackLabel(record.label);
    m_compilation.SetProjectPath(record.path);
    m_compilation.SetModified(record.modified);
}

bool ProjectStore::ConfirmReplacingWork()
{
    if (!m_compilation.IsModified() || m_compilation.IsEmpty())
        return true;
    // Only a No that the user chose throws the work away: Escape and the close box keep it, and so does a signal.
    const Answer answer = m_messages.Ask({.text = "Your project has been modified, would you like to save it?",
                                          .title = "Save Project",
                                          .buttons = {"Save Project", "No"},
                                          .escape = Answer::Closed,
                                          .unattended = Answer::Second});
    if (IsJobInterrupted() || answer == Answer::Closed)
        return false;
    return answer == Answer::Second || SaveProject();
}

bool ProjectStore::ConfirmExit()
{
    if (!m_compilation.IsModified() || m_compilation.IsEmpty() || m_messages.IsQuiet())
        return true;
    const Answer answer = m_messages.Ask({
        .text = "The current project has not been saved.  Would you like to save the project before exiting?",
        .title = "Confirm Exit",
        .buttons = {"Save", "Cancel", "Don't Save"},
        .escape = Answer::Second,
    });
    return answer == Answer::First ? SaveProject() : answer == Answer::Third;
}

} // namespace tolvane
