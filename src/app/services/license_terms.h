// The text of the about box's second page.
#pragma once

#include <string>

namespace tolvane {

// The product's terms, followed by a notice for each library that it uses.
std::string BuildLicenseTerms();

} // namespace tolvane
