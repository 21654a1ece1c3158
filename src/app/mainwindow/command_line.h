// The command line as a value: what to do to the compilation, in order, and which jobs to run afterwards.
#pragma once

#include "base/file_system.h"
#include "base/text.h"
#include "burn/compilation_type.h"

namespace tolvane {

struct CommandLine {
    enum class Action { SwitchType, SetCopies, SetNormalizeLevel, Clear, SetLabel, AddPath, AddList, LoadProject };

    struct Step {
        Action action;
        std::string text;
        int number = 0;

        bool operator==(const Step&) const = default;
    };

    // These come first, wherever they stand.
    std::optional<std::string> drive; // a recorder's name, or else the path of an image to write
    std::optional<CompilationType> type;
    bool typeFollowsDisc = false;
    std::optional<bool> hide; // the last of -hide and -show

    std::vector<Step> steps;

    // The jobs, in the order in which they run.
    bool erase = false;
    bool burn = false;
    std::optional<std::string> imageToWrite;
    std::optional<std::string> imageToCreate;
    std::optional<std::string> copyTarget;

    bool exit = false;

    // A switch that was followed by nothing, by an empty value or by another switch. Such a line is refused whole:
    // taking the next switch as the value would quietly drop it ("-drive -exit" would leave a hidden process running),
    // and an empty "-drive" would burn on the recorder that was chosen last.
    std::optional<std::string> switchWithoutValue;

    // An argument that begins with '-' and is neither a switch nor a file: most likely a misspelt switch, so the line
    // would not do what its author meant ("-brun" would burn nothing and end with 0). It refuses the line.
    std::optional<std::string> unknownSwitch;

    // The first value that cannot be right: the switch, the value and the rule that it breaks. It refuses the line
    // too: a copy count that was cut or a label that the disc changes is not what the script asked for.
    struct WrongValue {
        std::string switchName;
        std::string value;
        std::string rule;

        bool operator==(const WrongValue&) const = default;
    };
    std::optional<WrongValue> wrongValue;

    // A project comes last, because it replaces the whole compilation. What follows one would be carried out on the
    // project or dropped, and neither is sure to be what the script meant, so it refuses the line too. Empty
    // arguments do not count.
    struct AfterProject {
        std::string project;
        LStringList arguments;

        bool operator==(const AfterProject&) const = default;
    };
    std::optional<AfterProject> afterProject;

    bool IsWrong() const { return switchWithoutValue || unknownSwitch || wrongValue || afterProject; }
    bool HasJobAfterErase() const { return burn || imageToWrite || imageToCreate || copyTarget; }
    bool HasJob() const { return erase || HasJobAfterErase(); }
    // What the line does to the compilation in the window, or to its drive.
    bool HasWork() const { return drive || type || typeFollowsDisc || !steps.empty() || HasJob(); }
    bool ChangesCompilation() const { return type || typeFollowsDisc || !steps.empty(); }
};

// The arguments are those after the program's name. Whatever is no switch is a path; a project ends the line. A path
// that begins with '-' is taken as one only when it names a file or folder (else "./-name" or "-file -name"). What
// follows a project is still read, so that "-hide" and "-exit" there hold for the refusal.
CommandLine ParseCommandLine(const LStringList& arguments);

bool IsHiddenRun(const LStringList& arguments);

// For a line that another process, with another current folder, will carry out.
LStringList MakePathsAbsolute(LStringList arguments);

// A list that can be read only once and only here, from a pipe or a terminal ("-list -" is standard input,
// "-list <(...)" a pipe of this process), is read at once, up to the size of a list file, into a file that the line
// then names instead: so the line can run here or be handed to a running instance alike. A launch that waits for its
// line keeps the files until it ends, and the next start removes those of a launch that was killed.
class ListCopies {
public:
    LStringList Take(LStringList arguments);

private:
    TemporaryFolder m_folder;
    int m_count = 0;
};

// The type that "-type data" stands for.
CompilationType GetDataTypeForMedia(MediaType media);

} // namespace tolvane
