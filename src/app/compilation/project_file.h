// The project file: XML that records a compilation's disc type, source files and names, and never any media.
#pragma once

#include "app/compilation/adder.h"
#include "base/xml.h"

namespace tolvane {

// With `ownOnly`, the album and the label are written only where a project brought them, so that reading it back
// leaves them to follow the settings as before.
LXmlNode WriteProject(const Compilation& compilation, bool ownOnly = false);

// What of a project file is read, and so kept: its own elements and those of the menu template that it carries.
XmlKeep GetProjectReading();

// Empty when the document is no project, or one of a disc type that is unknown.
std::optional<CompilationType> GetProjectType(const LXmlNode& document);

struct ProjectCounts {
    int found = 0;   // and added
    int refused = 0; // found, and left out for what it holds, which adding has said
    int missing = 0;
    bool stopped = false; // before the end of the document
    bool full = false;    // stopped where the disc holds no more, which adding has said: what fits is there
};

// Adds what the document records to an empty compilation of its type. Every rule of adding applies. The menu
// template that a video project carries is taken out of the document, not copied.
ProjectCounts ReadProject(LTaskContext& task, LXmlNode document, Compilation& compilation, Adder& adder,
                          Messages& messages);

} // namespace tolvane
