#include "services/installer/install_steps.h"

#include "base/file.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/path.h"
#include "base/product.h"
#include "base/replace_folder.h"
#include "base/shared_settings.h"
#include "services/installer/versions.h"
#include "services/suite/programs.h"
#include "services/usage/install_record.h"
#include "services/usage/split_tests.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr std::string_view kVersionFile = "version.txt";

constexpr std::string_view kReplaceableSharedFiles[] = {
    "bdmv/index.bdmv",
    "bdmv/MovieObject.bdmv",
    "bdmv/multititle/00000.bdjo",
    "bdmv/multititle/00000.jar",
    "bdmv/multititle/app.discroot.crt",
    "bdmv/multititle/dvb.fontindex",
    "bdmv/multititle/id.bdmv",
    "bdmv/multititle/index.bdmv",
    "bdmv/multititle/MovieObject.bdmv",
    "bdmv/simpleplay/00000.bdjo",
    "bdmv/simpleplay/00000.jar",
    "bdmv/simpleplay/app.discroot.crt",
    "bdmv/simpleplay/id.bdmv",
    "bdmv/simpleplay/index.bdmv",
    "bdmv/simpleplay/MovieObject.bdmv",
    "templates/templates.xml",
    "templates/gradient/gradient_icon.png",
    "templates/gradient/gradient_button.png",
    "templates/gradient/gradient.jpg",
    "templates/gradient/template.xml",
    "templates/gradient_list/gradient_icon.png",
    "templates/gradient_list/button1.png",
    "templates/gradient_list/gradient.jpg",
    "templates/gradient_list/template.xml",
    "templates/znomenus/no_menu_icon.png",
    "templates/znomenus/no_menu.png",
    "templates/znomenus/template.xml",
};

bool IsReplaceableSharedDataFile(std::string_view relativePath)
{
    return std::ranges::count(kReplaceableSharedFiles, relativePath) > 0;
}

// The version whose shared files have all been copied whole.
constexpr TextSetting kSharedFilesVersion{"Settings", "SharedFilesVersion"};

// `prefix` is empty, or the path of a folder below the roots with a "/" at its end. Goes on past a failure, so that
// as much as fits is there, and returns the first.
std::optional<SharedCopyFailure> CopyFolderContents(const std::string& sourceRoot, const std::string& targetRoot,
                                                    const std::string& prefix)
{
    std::optional<SharedCopyFailure> first;
    const auto check = [&](bool succeeded, const std::string& path) {
        if (!succeeded && !first)
            first = SharedCopyFailure{path, errno};
    };
    const LDirectoryIterator names(PathCombine(sourceRoot, prefix));
    check(names.Ok(), PathCombine(sourceRoot, prefix));
    for (const std::string& name : names) {
        const std::string source = PathCombine(sourceRoot, prefix + name);
        const std::string target = PathCombine(targetRoot, prefix + name);
        if (!IsFolder(source)) {
            if (!FileExists(target) || IsReplaceableSharedDataFile(prefix + name))
                check(CopyFileReplacing(source, target), target);
        } else if (CreateFolderRecursive(target)) {
            const std::optional<SharedCopyFailure> inner =
                CopyFolderContents(sourceRoot, targetRoot, prefix + name + "/");
            if (!first)
                first = inner;
        } else {
            check(false, target);
        }
    }
    return first;
}

// Only what is ours: the installation around us may be /usr.
bool CopyInstallation(const std::string& target)
{
    const std::string bin = PathCombine(target, "bin");
    return CreateFolderRecursive(bin) && CopyFileReplacing(GetExecutablePath(), PathCombine(bin, kProductId)) &&
           CopyFolderTree(GetHelperFolder(), PathCombine(PathCombine(target, "libexec"), kProductId)) &&
           CopyFolderTree(GetResourcesFolder(), PathCombine(PathCombine(target, "share"), kProductId)) &&
           WriteWholeFile(PathCombine(target, kVersionFile), kProductVersion);
}

} // namespace

bool IsRunningFromApplications()
{
    return IsSameFile(GetBundlePath(), GetProgramFolder(kProductName));
}

std::optional<std::string> CopyAppToApplications()
{
    const std::string folder = GetProgramFolder(kProductName);
    const std::string program = PathCombine(PathCombine(folder, "bin"), kProductId);
    const int installed = ParseVersionNumber(ReadTextFileUtf8(PathCombine(folder, kVersionFile)).value_or(""));
    if (installed >= GetProductVersionNumber() && IsRegularFile(program))
        return program;

    const TaskResult result = ReplaceFolder(folder, [](const std::string& fresh) {
        return CopyInstallation(fresh) ? TaskResult::Done : TaskResult::Failed;
    });
    return result == TaskResult::Done ? std::optional(program) : std::nullopt;
}

std::optional<SharedCopyFailure> CompleteSharedInstallFiles(const std::string& source, const std::string& target)
{
    if (kSharedFilesVersion.Get() == kProductVersion)
        return std::nullopt;
    std::optional<SharedCopyFailure> failure = CopyFolderContents(source, target, "");
    if (!failure)
        kSharedFilesVersion.Set(kProductVersion); // which failing, the next start copies them again
    return failure;
}

std::optional<SharedCopyFailure> CompleteSharedInstallFiles()
{
    const std::string source = PathCombine(GetResourcesFolder(), "install");
    return IsFolder(source) ? CompleteSharedInstallFiles(source, GetSharedFolder()) : std::nullopt;
}

std::string ReadReferralTagFile()
{
    const std::string text = ReadTextFileUtf8(PathCombine(GetResourcesFolder(), "resources/ref.txt")).value_or("");
    return std::string(CutUtf8(std::string_view(text).substr(0, text.find_first_of("\r\n"))));
}

std::optional<SharedCopyFailure> PerformInstallSteps()
{
    if (const std::string tag = ReadReferralTagFile(); tag != GetSetting("Software", "Ref")) {
        SetSetting("Software", "Ref", tag);
        WriteSharedSetting("Software", "Ref", tag);
    }
    kSharedFilesVersion.Delete(); // a new installation copies them again
    std::optional<SharedCopyFailure> failure = CompleteSharedInstallFiles();
    RecordInstallInSettings();
    GetInstallId();
    return failure;
}

} // namespace tolvane
