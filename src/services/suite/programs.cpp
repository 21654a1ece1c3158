#include "services/suite/programs.h"

#include "base/file_system.h"
#include "base/folders.h"
#include "base/local_socket.h"
#include "base/path.h"
#include "base/process.h"
#include "base/product.h"
#include "base/settings.h"
#include "services/components/signed_package.h"
#include "services/servers.h"
#include "services/suite/command_block.h"
#include "services/suite/package.h"
#include "services/suite/products.h"
#include "services/usage/split_tests.h"

#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tolvane {
namespace {

constexpr int kSendTimeoutMs = 15'000;

// Names the program's folder and its settings.
std::string GetProductId(std::string_view name)
{
    return StrToLower(GetProductAppName(name));
}

LStringList GetPackageUrls(const std::string& application)
{
    const std::string package = StrToLower(GetProductPackageId(application) + "maci.zip");
    LStringList urls;
    for (const Server server : {Server::WebSite, Server::SecondWebSite}) {
        for (const std::string& folder : {std::string("components"), GetProductDownloadFolder(application)}) {
            if (const auto url = BuildServerUrl(server, FormatString("/%U/%U", folder, package)))
                urls.push_back(*url);
        }
    }
    return urls;
}

void RecordReferral(const ProductLinkInfo& link)
{
    if (link.referralTag.empty())
        return;
    SetOtherProductSetting(GetProductId(link.name), "Software", "InstalledBy", link.referralTag);
    if (const std::string splitTests = ReadSplitTestSetting(); !splitTests.empty())
        SetOtherProductSetting(GetProductId(link.name), "Software", "InstallerSVar", splitTests);
}

void ShowWaitingStatus(LTaskContext& task, std::string_view name)
{
    task.SetStatusText(FormatString("Waiting for %s", name), 0);
    task.SetStatusText(FormatString("%s will resume when %s has exited.", kProductName, name), 1);
}

TaskResult ToTaskResult(WaitResult wait)
{
    return wait == WaitResult::Ready ? TaskResult::Done : TaskResult::Cancelled;
}

} // namespace

std::string GetProgramFolder(std::string_view name)
{
    return PathCombine(PathCombine(GetHomeFolder(), ".local/opt"), GetProductId(name));
}

std::string FindInstalledProgram(std::string_view name)
{
    if (!IsPlainFileName(name))
        return {};
    const std::string application = GetProductAppName(name);
    std::string path = FindProgramInPackage(GetProgramFolder(name), application);
    // A name can come from the network, and must not choose among all the programs of the system.
    if (!path.empty() || !FindSuiteProgram(name))
        return path;
    path = FindProgramOnPath(application);
    return path.empty() ? FindProgramOnPath(StrToLower(application)) : path;
}

bool IsProgramInstalled(std::string_view name)
{
    return !FindInstalledProgram(name).empty();
}

bool CanDownloadPrograms()
{
    return HasSigningKey() && (HasServer(Server::WebSite) || HasServer(Server::SecondWebSite));
}

bool CanLaunchProgram(std::string_view name)
{
    return CanDownloadPrograms() || IsProgramInstalled(name);
}

TaskResult DownloadInstallOnDemand(LTaskContext& task, const ProductLinkInfo& link)
{
    task.SetStatusText("Download install-on-demand", 0);
    task.SetStatusText(link.name, 1);
    if (!IsPlainFileName(link.name))
        return TaskResult::Failed;
    if (IsProgramInstalled(link.name))
        return TaskResult::Done;
    if (!CanDownloadPrograms())
        return task.ErrorF("%s is not installed.", link.name);

    const std::string application = GetProductAppName(link.name);
    const HttpResponse install =
        InstallPackage(task, GetPackageUrls(application), application, GetProgramFolder(link.name));
    const TaskResult result = install.result;
    // Advice about the connection would mislead when the connection was not the trouble.
    if (result == TaskResult::Failed)
        task.ReportError(install.failure.empty() ? std::string(kDownloadGotNoAnswer)
                                                 : DescribeDownloadFailure("Download failed", install));
    if (result == TaskResult::Done)
        RecordReferral(link);
    return result;
}

TaskResult LaunchRelatedProgram(LTaskContext& task, const ProductLinkInfo& link)
{
    LStringList command{FindInstalledProgram(link.name)};
    if (command[0].empty())
        return TaskResult::Failed;
    command.insert(command.end(), link.arguments.begin(), link.arguments.end());
    task.SetStatusText(FormatString("Launching %s", link.name), 0);
    task.SetStatusText({}, 1);
    SetOtherProductSetting(GetProductId(link.name), "Settings", "RelatedProgramsInstalled", "1");

    std::optional<ChildProcess> program = ChildProcess::Start(command, {});
    if (!program)
        return task.ErrorF("%s could not be started.", link.name);
    TaskResult result = TaskResult::Done;
    if (link.wait) {
        ShowWaitingStatus(task, link.name);
        result = ToTaskResult(program->Wait(task));
    }
    program->Detach();
    return result;
}

TaskResult LaunchProgram(LTaskContext& task, const ProductLinkInfo& link)
{
    const TaskResult installed = IsProgramInstalled(link.name) ? TaskResult::Done : DownloadInstallOnDemand(task, link);
    return installed == TaskResult::Done ? LaunchRelatedProgram(task, link) : installed;
}

std::optional<int> SendArgumentToRunningProgram(std::string_view name, const std::string& argument)
{
    const std::optional<LByteBuffer> block = EncodeCommandBlock({std::string(name), argument});
    const Descriptor socket = block ? ConnectPipe(name) : Descriptor();
    ucred peer = {};
    socklen_t size = sizeof peer;
    if (!socket || getsockopt(socket.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return std::nullopt;

    LSilentTaskContext task;
    if (SendAll(task, socket.Get(), *block, kSendTimeoutMs) != TaskResult::Done)
        return std::nullopt;
    return peer.pid;
}

TaskResult WaitForProgramToQuit(LTaskContext& task, std::string_view name, int processId)
{
    // The descriptor becomes readable when the process ends, whoever its parent is.
    const Descriptor process(static_cast<int>(syscall(SYS_pidfd_open, processId, 0)));
    if (!process)
        return task.ErrorF("%s is not running.", name);
    ShowWaitingStatus(task, name);
    return ToTaskResult(task.WaitForDescriptor(process.Get(), POLLIN));
}

} // namespace tolvane
