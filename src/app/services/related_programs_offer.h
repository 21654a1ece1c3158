// The offers of the related programs, outside the installer.
#pragma once

#include "services/suite/related_programs.h"

namespace tolvane {

class LWindow;

// Counts the end of a run, and at the fourth may show the offer.
void OfferRelatedPrograms();

// For the menu's command.
void RunRelatedProgramsWizard(LWindow& parent);

// Installs without asking, in a wizard that shows the progress.
void RunRelatedInstallWizard(LWindow* parent, RelatedProgramSelection selection);

} // namespace tolvane
