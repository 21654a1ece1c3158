// The commands that the main window's frame handles, beside the toolkit's (gui/core/commands.h) and the toolbar's.
#pragma once

#include "gui/core/commands.h"

namespace tolvane {

enum FrameCommand : int {
    kCommandOwnCommandLine = 3332,

    kCommandInstallRelated = 9002,
    kCommandHomePage = 9005,
    kCommandSupportPage = 9006,
    kCommandSendSuggestion = 9007,
    kCommandSendBugReport = 9008,
    kCommandMakerHomePage = 9009,
    kCommandNewsletter = 9010,
    kCommandAudioSoftwarePage = 9012,
    kCommandUserForum = 9014,
    kCommandHelpContents = 9020,
    kCommandMakerOnFacebook = 9030,
    kCommandMakerOnTwitter = 9031,
    kCommandCheckForUpdates = 9405,

    kCommandAbout = CommandId("abou"),
    kCommandCloseWindow = CommandId("clos"), // minimises: nothing could bring a hidden window back
    kCommandMaximize = CommandId("maxi"),
    kCommandBringAllToFront = CommandId("bfrt"),
    kCommandArrangeInFront = CommandId("frnt"),
};

} // namespace tolvane
