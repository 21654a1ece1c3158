#include "services/suite/package.h"

#include "base/file_system.h"
#include "base/path.h"
#include "base/replace_folder.h"
#include "base/zip.h"
#include "services/components/signed_package.h"

#include <sys/stat.h>

namespace tolvane {
namespace {

// A whole program, packed, and unpacked.
constexpr HttpLimits kPackageLimits{.maxBytes = uint64_t{512} << 20, .deadlineMs = 60 * 60'000};
constexpr uint64_t kMaxProgramBytes = uint64_t{4} << 30;

TaskResult FetchAndUnpack(LTaskContext& task, const std::string& url, std::string_view application,
                          const std::string& folder)
{
    const std::string archive = folder + ".zip";
    if (const TaskResult result = DownloadSignedPackage(task, url, archive, kPackageLimits); result != TaskResult::Done)
        return result;
    if (const TaskResult result = ExtractZipTask(task, archive, folder, kMaxProgramBytes); result != TaskResult::Done)
        return result;
    const std::string program = FindProgramInPackage(folder, application);
    return !program.empty() && chmod(program.c_str(), S_IRWXU) == 0 ? TaskResult::Done : TaskResult::Failed;
}

} // namespace

std::string FindProgramInPackage(const std::string& folder, std::string_view application)
{
    for (const std::string& name : {std::string(application), StrToLower(application)}) {
        if (std::string path = PathCombine(PathCombine(folder, "bin"), name); IsRegularFile(path))
            return path;
    }
    return {};
}

TaskResult InstallPackage(LTaskContext& task, const LStringList& urls, std::string_view application,
                          const std::string& folder)
{
    for (const std::string& url : urls) {
        const TaskResult result = ReplaceFolder(
            folder, [&](const std::string& fresh) { return FetchAndUnpack(task, url, application, fresh); });
        if (result != TaskResult::Failed)
            return result;
    }
    return TaskResult::Failed;
}

} // namespace tolvane
