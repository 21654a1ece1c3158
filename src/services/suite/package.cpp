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

// The download's response, with the result of the whole; unpacking reports its own failures.
HttpResponse FetchAndUnpack(LTaskContext& task, const std::string& url, std::string_view application,
                            const std::string& folder)
{
    const std::string archive = folder + ".zip";
    HttpResponse download = DownloadSignedPackage(task, url, archive, kPackageLimits);
    if (download.result == TaskResult::Done)
        download.result = ExtractZipTask(task, archive, folder, kMaxProgramBytes);
    if (download.result != TaskResult::Done)
        return download;
    const std::string program = FindProgramInPackage(folder, application);
    if (program.empty())
        return {.failure = FormatString("the package holds no bin/%s", application)};
    return chmod(program.c_str(), S_IRWXU) == 0 ? download : HttpResponse{};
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

HttpResponse InstallPackage(LTaskContext& task, const LStringList& urls, std::string_view application,
                            const std::string& folder)
{
    HttpResponse outcome;
    for (const std::string& url : urls) {
        HttpResponse attempt;
        attempt.result = ReplaceFolder(folder, [&](const std::string& fresh) {
            attempt = FetchAndUnpack(task, url, application, fresh);
            return attempt.result;
        });
        outcome = AfterRetry(outcome, std::move(attempt));
        if (outcome.result != TaskResult::Failed)
            break;
    }
    return outcome;
}

} // namespace tolvane
