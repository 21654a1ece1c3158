// Fetches further menu templates from the template server. Nothing that the server says decides where a file goes,
// beyond the name of a folder among the templates.
#pragma once

#include "base/http.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvane {

struct TemplateManifestEntry {
    std::string name;
    std::string folder; // the path that it is installed at
    std::string archive;
    bool isUpdate = false;
};
using TemplateManifestEntries = std::vector<TemplateManifestEntry>;

// Replaces the local manifest. Fails when no server is set; a failure of the download says why.
HttpResponse DownloadTemplateManifest(LTaskContext& task);

// The English templates of the local manifest that are missing or newer. Nothing when it is no manifest.
std::optional<TemplateManifestEntries> ListOfferedTemplates();

struct TemplateInstallFailure {
    std::string name;
    std::string reason; // words that can follow "failed: "
};

// Installs each entry, and drops from the list those that fail, adding each to `failed` where that is given; an older
// version of such a one stays as it is. An archive must be signed with the key of services/components, and so without
// a key nothing is installed.
TaskResult DownloadTemplateArchive(LTaskContext& task, TemplateManifestEntries& entries,
                                   std::vector<TemplateInstallFailure>* failed = nullptr);

} // namespace tolvane
