// What happens before the main window opens, when this copy of the program is new or was started with "-installer".
#pragma once

#include <string>

namespace tolvane {

class FirstRunInstaller {
public:
    enum class Outcome {
        GoOn,       // this process opens the main window
        HandedOver, // another copy has taken over
        Failed,     // see GetFailure
    };

    struct Failure {
        std::string title;
        std::string text;
    };

    // `asked`: the program is to be copied to ~/.local/opt. Unless `interactive`, no wizard opens and nothing starts.
    FirstRunInstaller(bool asked, bool interactive);

    Outcome Run();
    const Failure& GetFailure() const { return m_failure; }

    // For the end of the process: puts the installed program into the desktop's application menu.
    void Finish() const;

private:
    bool CopyProgram();

    bool m_asked;
    bool m_interactive;
    std::string m_program; // the copy that the user will start from now on
    Failure m_failure;
};

// The offers of a build in the user's language and of the related programs, if there are any. True when that build has
// been started.
bool RunInstallerWizard(std::string_view languageCode);

} // namespace tolvane
