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

// `prefix` is empty, or the path of a folder below the roots with a "/" at its end.
void CopyFolderContents(const std::string& sourceRoot, const std::string& targetRoot, const std::string& prefix)
{
    for (const std::string& name : LDirectoryIterator(PathCombine(sourceRoot, prefix))) {
        const std::string source = PathCombine(sourceRoot, prefix + name);
        const std::string target = PathCombine(targetRoot, prefix + name);
        if (!IsFolder(source)) {
            if (!FileExists(target) || IsReplaceableSharedDataFile(prefix + name))
                CopyFileReplacing(source, target);
        } else if (CreateFolderRecursive(target)) {
            CopyFolderContents(sourceRoot, targetRoot, prefix + name + "/");
        }
    }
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

void CopySharedInstallFiles(const std::string& source, const std::string& target)
{
    CopyFolderContents(source, target, "");
}

std::string ReadReferralTagFile()
{
    const std::string text = ReadTextFileUtf8(PathCombine(GetResourcesFolder(), "resources/ref.txt")).value_or("");
    return std::string(CutUtf8(std::string_view(text).substr(0, text.find_first_of("\r\n"))));
}

void PerformInstallSteps()
{
    if (const std::string tag = ReadReferralTagFile(); tag != GetSetting("Software", "Ref")) {
        SetSetting("Software", "Ref", tag);
        WriteSharedSetting("Software", "Ref", tag);
    }
    CopySharedInstallFiles(PathCombine(GetResourcesFolder(), "install"), GetSharedFolder());
    RecordInstallInSettings();
    GetInstallId();
}

} // namespace tolvane
