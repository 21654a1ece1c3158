// Changes the disc type, keeping as much of the compilation as the new type can take.
#pragma once

#include "app/compilation/adder.h"

namespace tolvane {

enum class SwitchOrigin {
    Program,
    User,    // who has asked for this type, and so is not offered another one on the way
    Project, // whose type it is: it is not remembered as the one last chosen
};

class DiscSwitcher {
public:
    DiscSwitcher(Compilation& compilation, Adder& adder, Messages& messages)
        : m_compilation(compilation), m_adder(adder), m_messages(messages)
    {}

    // The type stays as it was when the new one is unknown, the user declines, or another switch is under way.
    void SwitchTo(CompilationType type, SwitchOrigin origin = SwitchOrigin::Program);

private:
    bool ConfirmLoss(DiscKind kind);
    void MoveFilesTo(CompilationType type, SwitchOrigin origin);
    bool ReopenTracksFor(CompilationType type);
    bool RemoveOversizeFiles(LFileSystemNode& folder);

    Compilation& m_compilation;
    Adder& m_adder;
    Messages& m_messages;
    bool m_switching = false;
};

// The type that was last chosen of that kind.
CompilationType GetDefaultDiscType(DiscKind kind);

} // namespace tolvane
