// All that a disc job needs of the main window.
#pragma once

#include "app/compilation/compilation.h"
#include "app/compilation/disc_figures.h"
#include "app/messages.h"

namespace tolvane {

class DiscJobHost {
public:
    virtual ~DiscJobHost() = default;

    virtual Compilation& GetCompilation() = 0;
    virtual Messages& GetMessages() = 0;
    virtual LDiskBurnSettings& GetBurnSettings() = 0;

    // The disc in the target drive, as last read.
    virtual const TargetDisc& GetTargetDisc() = 0;

    // Reads the disc in the drive that the stored settings name, and returns when GetTargetDisc() is up to date.
    virtual void ReadTargetDisc() = 0;

    // Worked out anew, from the compilation, the target disc and the burn settings.
    virtual DiscFigures GetDiscFigures() = 0;

    // Converts the compilation. Unless quiet, it asks first.
    virtual void SwitchToVideoDisc(CompilationType type) = 0;
};

} // namespace tolvane
