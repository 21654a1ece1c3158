#include "app/startup/frame_menus.h"

#include "app/startup/frame_commands.h"
#include "services/servers.h"
#include "services/suite/programs.h"

#include <utility>

namespace tolvane {
namespace {

struct HelpItem {
    int group; // a line separates the groups
    int command;
    std::string_view title;
    Server server;
    ImageId image = ImageId::None;
};

constexpr HelpItem kOnlineHelpItems[] = {
    {1, kCommandHomePage, "Tolvane Home Page", Server::WebSite},
    {1, kCommandSupportPage, "Technical Support Page", Server::WebSite},
    {1, kCommandSendSuggestion, "Send Improvement Suggestion or Feedback", Server::WebSite},
    {1, kCommandSendBugReport, "Send Bug Report", Server::WebSite},
    {1, kCommandNewsletter, "Sign up to Newsletter", Server::SecondWebSite},
    {2, kCommandMakerOnFacebook, "Like Qor Software on Facebook", Server::Facebook, ImageId::MenuLike},
    {2, kCommandMakerOnTwitter, "Follow Qor Software on Twitter", Server::Twitter, ImageId::MenuFollow},
    {2, kCommandInstallRelated, "Install Related Tools...", Server::WebSite},
    {3, kCommandMakerHomePage, "Qor Software Home Page", Server::WebSite},
    {4, kCommandCheckForUpdates, "Check for New Version", Server::Components},
};

} // namespace

LMenu MakeApplicationMenu()
{
    LMenu menu;
    menu.AddItem(kCommandAbout, "About Tolvane");
    menu.AddSeparator();
    menu.AddItemWithShortcut(kCommandPreferences, "Settings...", kKeyCommand | ',');
    menu.AddSeparator();
    menu.AddItemWithShortcut(kCommandHide, "Hide Tolvane", kKeyCommand | 'H');
    menu.AddSeparator();
    menu.AddItemWithShortcut(kCommandQuit, "Quit Tolvane", kKeyCommand | 'Q');
    return menu;
}

LMenu MakeWindowMenu()
{
    LMenu menu;
    menu.AddItem(kCommandMaximize, "Maximize");
    menu.AddItemWithShortcut(kCommandMinimize, "Minimize", kKeyCommand | 'M');
    menu.AddItemWithShortcut(kCommandMinimizeAll, "Minimize All", kKeyCommand | kKeyOption | 'M');
    menu.AddSeparator();
    menu.AddItem(kCommandBringAllToFront, "Bring All to Front");
    menu.AddItem(kCommandArrangeInFront, "Arrange in Front");
    return menu;
}

LMenu MakeHelpMenu()
{
    LMenu menu;
    menu.AddItemWithShortcut(kCommandHelpContents, "Tolvane Disc Burning Help", kKeyCommand | kKeyShift | '/');
    int group = 0;
    for (const HelpItem& item : kOnlineHelpItems) {
        if (item.command == kCommandInstallRelated ? !CanDownloadPrograms() : !HasServer(item.server))
            continue;
        if (std::exchange(group, item.group) != item.group)
            menu.AddSeparator();
        menu.AddItemWithImage(item.command, item.title, LGuiImage(item.image));
    }
    return menu;
}

} // namespace tolvane
