#include "app/startup/application.h"

#include "app/startup/main_window.h"
#include "app/startup/single_instance.h"
#include "base/format.h"
#include "base/product.h"
#include "base/scope_exit.h"
#include "base/settings.h"
#include "gui/core/message_box.h"
#include "gui/core/toolkit.h"
#include "services/components/components.h"
#include "services/suite/command_block.h"
#include "services/usage/web_links.h"

#include <QGuiApplication>
#include <QSessionManager>

#include <cstdio>

namespace tolvane {
namespace {

constexpr int kFailureStatus = 1;

void PrintLine(std::string_view text)
{
    std::fputs(FormatString("%s: %s\n", kProductId, text).c_str(), stderr);
}

int Refuse(const Launch& launch, std::string_view reason)
{
    PrintLine(reason);
    if (!launch.hidden && HasDisplay()) {
        StartToolkit();
        LMessageBox(nullptr, reason, kProductTitle).Run();
    }
    return kFailureStatus;
}

// Who installed the program is remembered for one version only.
void UpdateInstalledBy()
{
    constexpr TextSetting kInstalledBy{"Software", "InstalledBy"};
    constexpr TextSetting kInstalledByVersion{"Software", "InstalledByVersion"};
    const std::string version = kInstalledByVersion.Get();
    if (version.empty() && !kInstalledBy.Get().empty()) {
        kInstalledByVersion.Set(kProductVersion);
    } else if (!version.empty() && version != kProductVersion) {
        kInstalledBy.Delete();
        kInstalledByVersion.Delete();
    }
}

// The exit status, if this process is not the one to go on.
std::optional<int> HandOverToRunningInstance(SingleInstance& instance, const Launch& launch)
{
    switch (instance.Claim(launch.absoluteArguments)) {
    case SingleInstance::Outcome::First:
        return std::nullopt;
    case SingleInstance::Outcome::HandedOver:
        if (launch.hidden)
            PrintLine("Tolvane is already running, and has been handed this command line.");
        return 0;
    case SingleInstance::Outcome::DoesNotFit:
        return Refuse(launch, FormatString("Tolvane is already running, and can be handed at most %d arguments of "
                                           "up to %d bytes each. Close it and try again.",
                                           kCommandBlockFields - 1, kCommandBlockFieldSize - 1));
    case SingleInstance::Outcome::NotTaken:
        break;
    }
    return Refuse(launch, "Tolvane is already running, but does not respond.");
}

int RunMainWindow(SingleInstance& instance, const Launch& launch)
{
    const std::unique_ptr<LMainWindow> window = launch.makeWindow();
    window->ShowAtStartup(launch.arguments, launch.hidden);
    if (!window->IsWindow())
        return window->GetExitStatus();

    instance.SetReceiver([&](const LStringList& arguments) { window->ProcessCommandLine(arguments); });
    window->WhenDestroyed([&] { instance.StopListening(); });

    const QObject connection;
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, &connection, [&](QSessionManager& session) {
        if (session.allowsInteraction() && !window->RequestQuitForSessionEnd())
            session.cancel();
    });

    WaitForCondition(IsAppClosingSignalled, kWaitForever);
    instance.SetReceiver({});
    return window->GetExitStatus();
}

} // namespace

int RunApplication(const Launch& launch)
{
    const ScopeExit stopToolkit(StopToolkit);
    UpdateInstalledBy();

    SingleInstance instance;
    if (const std::optional<int> status = HandOverToRunningInstance(instance, launch))
        return *status;
    if (!launch.hidden && !HasDisplay())
        return Refuse(launch, "There is no display to open a window on. With -hide, Tolvane runs without one.");

    InstallBundledComponents();
    FixComponentPermissions();
    StartToolkit();
    SetHelpTopicOpener(OpenHelpTopic);
    return RunMainWindow(instance, launch);
}

} // namespace tolvane
