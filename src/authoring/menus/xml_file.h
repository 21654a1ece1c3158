// Reading XML files that come from outside: templates, their manifest and projects.
#pragma once

#include "base/xml.h"

namespace tolvane {

// Like ParseXmlFile, with an error text that can be shown, and without running out of memory on a huge file.
XmlParseResult LoadXmlFile(const std::string& path);

} // namespace tolvane
