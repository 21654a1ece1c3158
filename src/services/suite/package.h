// Program packages: signed zips that hold bin/<application name>, and whatever else the program needs beside bin/.
#pragma once

#include "base/http.h"
#include "base/text.h"

namespace tolvane {

// The executable in an unpacked package, under its name as written or in lower case. Empty when there is none.
std::string FindProgramInPackage(const std::string& folder, std::string_view application);

// Unpacks the package from the first address that gives a good one, and puts it in the place of `folder`. Nothing is
// unpacked before its signature has been checked, and nothing is left of an attempt that fails. A failure says why each
// address failed, where words can say it.
HttpResponse InstallPackage(LTaskContext& task, const LStringList& urls, std::string_view application,
                            const std::string& folder);

} // namespace tolvane
