/*
 * Brings menu templates from the server into the templates folder in three steps: store the
 * manifest, list what it offers, install from that list. The manifest on disk is what joins the
 * first two steps, so a list can be made only once one has been stored. Each offer is compared
 * with the template already in its folder, and those worth installing are then fetched one by one
 * as signed archives. An archive is unpacked and loaded as a trial before its folder takes the
 * place of the old one.
 */
#include "authoring/menus/template_download.h"

#include "authoring/menus/template_store.h"
#include "base/encoding.h"
#include "base/file_system.h"
#include "base/http.h"
#include "base/path.h"
#include "base/quiet_task_context.h"
#include "base/replace_folder.h"
#include "base/zip.h"
#include "services/components/signed_package.h"
#include "services/servers.h"

namespace tolvane {
namespace {

constexpr std::string_view kManifestName = "templates.xml";
constexpr HttpLimits kManifestLimits{.maxBytes = uint64_t{1} << 20, .deadlineMs = 2 * 60'000};
constexpr HttpLimits kTemplateLimits{.maxBytes = uint64_t{64} << 20, .deadlineMs = 15 * 60'000}; // pictures, packed
constexpr uint64_t kMaxTemplateBytes = uint64_t{256} << 20;                                      // and unpacked

std::string GetManifestPath()
{
    return PathCombine(GetTemplatesFolder(), kManifestName);
}

std::optional<std::string> GetUrl(std::string_view fileName)
{
    return BuildServerUrl(Server::Templates, "/components/tvtemplates/" + UrlEncode(fileName));
}

// An element without "ver" counts as version 1, so an offer without one does not replace an
// installed template without one: 1 >= 1.
int ReadVersion(const LXmlNode& element)
{
    const std::string version = element.GetAttribute("ver");
    return version.empty() ? 1 : ParseInt(version);
}

// The language becomes part of both names: folder "Blue" and file "blue1" in "en" give the folder
// "Blue_en" and the archive "blue1_en.zip".
std::optional<TemplateManifestEntry> ReadOffer(const LXmlNode& offer, const LXmlNode& edition)
{
    const std::string language = edition.GetAttribute("lang", "en");
    const std::string folder = offer.GetAttribute("folder");
    const std::string file = offer.GetAttribute("file");
    // This has to come before the names are joined into paths, since both come from the manifest.
    if (!EqualsNoCase(language, "en") || !IsPlainFileName(folder) || !IsPlainFileName(file))
        return std::nullopt;

    TemplateManifestEntry entry{.name = std::string(CutUtf8(edition.GetAttribute("name", "Default"))),
                                .folder = PathCombine(GetTemplatesFolder(), folder + "_" + language),
                                .archive = file + "_" + language + ".zip"};
    // A folder whose template does not load counts as missing, so it is offered whatever its
    // version.
    const MenuTemplate installed(entry.folder);
    entry.isUpdate = installed.IsLoaded();
    if (entry.isUpdate && ReadVersion(installed.GetRoot()) >= ReadVersion(offer))
        return std::nullopt;
    return entry;
}

HttpResponse FetchAndUnpack(LTaskContext& task, const std::string& url, const std::string& folder)
{
    const std::string archive = folder + ".zip";
    HttpResponse download = DownloadSignedPackage(task, url, archive, kTemplateLimits);
    // Words that the download itself gave are kept; these only fill in for a failure without any.
    if (download.result == TaskResult::Failed && download.failure.empty())
        download.failure = "it could not be downloaded";
    if (download.result != TaskResult::Done)
        return download;
    download.result = ExtractZipTask(task, archive, folder, kMaxTemplateBytes);
    if (download.result == TaskResult::Failed) {
        // Only the result and the words of the download's response are overwritten, so the caller
        // reads one response for all the steps.
        download.failure = "it could not be unpacked";
    } else if (download.result == TaskResult::Done && !MenuTemplate(folder).IsLoaded()) {
        download.result = TaskResult::Failed;
        download.failure = "it holds no menu template";
    }
    return download;
}

// Says why the entry could not be installed; nothing when it was.
std::string Install(LTaskContext& task, const TemplateManifestEntry& entry)
{
    const std::optional<std::string> url = GetUrl(entry.archive);
    if (!url)
        return "no template server has been set up";
    LQuietTaskContext quiet(task);
    // Declared outside the callback, so that the reason is still there once ReplaceFolder has
    // returned. If it is empty then, the fetching gave no reason and the replacing is blamed.
    HttpResponse fetched;
    const auto fill = [&](const std::string& fresh) {
        fetched = FetchAndUnpack(quiet, *url, fresh);
        return fetched.result;
    };
    if (ReplaceFolder(entry.folder, fill) == TaskResult::Done)
        return {};
    return fetched.failure.empty() ? "it could not be written to the disk" : fetched.failure;
}

} // namespace

HttpResponse DownloadTemplateManifest(LTaskContext& task)
{
    const std::optional<std::string> url = GetUrl(kManifestName);
    // The old manifest goes before the request, so that after a failed download
    // ListOfferedTemplates cannot take it for the new one. Without a server the test stops at the
    // first term and the old one stays.
    if (!url || !CreateFolderRecursive(GetTemplatesFolder()) || !DeleteFile(GetManifestPath()))
        return {};
    LQuietTaskContext quiet(task);
    return HttpGetToFile(quiet, *url, GetManifestPath(), kManifestLimits);
}

std::optional<TemplateManifestEntries> ListOfferedTemplates()
{
    const std::optional<LXmlNode> manifest = LoadXmlFile(GetManifestPath()).root;
    if (!manifest || manifest->name != "templates")
        return std::nullopt;

    TemplateManifestEntries entries;
    for (const LXmlNode* offer : manifest->Children("template")) {
        for (const LXmlNode* edition : offer->Children("lang")) {
            if (std::optional<TemplateManifestEntry> entry = ReadOffer(*offer, *edition))
                entries.push_back(std::move(*entry));
        }
    }
    return entries;
}

// Done means that every entry was tried, not that all were installed: the caller learns that from
// what is left in the list. After Cancelled, the list also still holds the entries that were not
// reached.
TaskResult DownloadTemplateArchive(LTaskContext& task, TemplateManifestEntries& entries,
                                   std::vector<TemplateInstallFailure>* failed)
{
    for (auto entry = entries.begin(); entry != entries.end();) {
        task.SetStatusText(FormatString("Downloading %s...", entry->name));
        std::string reason = Install(task, *entry);
        if (reason.empty()) {
            ++entry;
        } else {
            // A cancelled install also returns a reason, which is no failure to report.
            if (failed && !task.IsCancelled())
                failed->push_back({entry->name, std::move(reason)});
            entry = entries.erase(entry);
        }
        if (task.IsCancelled())
            return TaskResult::Cancelled;
    }
    return TaskResult::Done;
}

} // namespace tolvane
