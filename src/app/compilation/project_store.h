// Starting, saving and opening projects, with the panels and messages that go with it.
#pragma once

#include "app/compilation/disc_switcher.h"
#include "app/compilation/project_file.h"

namespace tolvane {

inline constexpr std::string_view kUntitledProject = "Untitled.tvp";

// Whether opening a project names on standard error what it replaces, as the command line does.
enum class ReplacedWork { Unnamed, Named };

// What a compilation holds, kept to be put back as it was.
struct CompilationRecord {
    LXmlNode project; // with the album and the label only where a project brought them
    std::string path;
    bool modified = false;
    std::string label;
};

class ProjectStore {
public:
    ProjectStore(Compilation& compilation, Adder& adder, DiscSwitcher& switcher, Messages& messages)
        : m_compilation(compilation), m_adder(adder), m_switcher(switcher), m_messages(messages)
    {}

    // An empty compilation of the stored disc type, without a project file.
    void NewProject();

    // These ask for a path where there is none, and answer whether the file was written.
    bool SaveProject();
    bool SaveProjectAs();
    bool SaveProjectTo(const std::string& path);

    // An empty path asks. What is no project leaves the compilation as it was. True when all of it has been read.
    // With Named, standard error names the files that the project takes the place of, once it is known to do so.
    bool OpenProject(std::string path, ReplacedWork replaced = ReplacedWork::Unnamed);

    // Quietly, without a file. Files that have gone since are left out.
    CompilationRecord Record() const;
    void Restore(const CompilationRecord& record);

    // These offer to save what has changed, before a new disc or another project replaces it, or before the program
    // ends. False when the user backs out or the save fails.
    bool ConfirmReplacingWork();
    bool ConfirmExit();

private:
    // OpenProject once the file is chosen and of a size to be read. `replacing` is set once the compilation is emptied
    // for the project.
    bool OpenProjectFile(const std::string& path, ReplacedWork replaced, bool& replacing);
    void ShowProjectTooLarge(const std::string& path);
    // Empties the compilation, and fills it with what the document records.
    TaskResult Load(LXmlNode document, CompilationType type, ProjectCounts& counts);
    bool HasSomethingToSave() const { return m_compilation.Kind() == DiscKind::Data || !m_compilation.IsEmpty(); }

    Compilation& m_compilation;
    Adder& m_adder;
    DiscSwitcher& m_switcher;
    Messages& m_messages;
};

} // namespace tolvane
