// The disc menu's share of a project: the working copy of its template, in the shared data folder.
#pragma once

#include "app/messages.h"
#include "base/xml.h"

namespace tolvane {

// Leaves the working copy's folder empty.
void ResetCurrentMenuTemplate();

// Adds the working copy's document to the project, if there is one.
void WriteProjectMenu(LXmlNode& project);

// Makes the working copy anew from the project. Returns the menu's type, or Compilation::kNoMenuChosen.
int ReadProjectMenu(const LXmlNode& project, Messages& messages);

} // namespace tolvane
