/*
 * Holds the checks that stand between the burn dialog and a burner. CheckLoadedDisc and
 * CheckTemporarySpace return whether the burn may go on and tell the user why when a disc or
 * folder does not suit, while NoteMissingBluRayBurner only informs. Two stored settings remember
 * the tick boxes of the questions, so that a user can turn off the overwrite prompt or the Blu-ray
 * notice.
 */
#include "app/dialogs/burn_target_checks.h"

#include "app/app_settings.h"
#include "base/file_system.h"
#include "services/servers.h"
#include "services/usage/web_links.h"

namespace tolvane {
namespace {

constexpr Setting<bool> kAskBeforeOverwritingSetting{"Settings", "AllowBurnOverwritePrompt", true};
constexpr Setting<bool> kNoBluRayNoticeSetting{"Settings", "DontShowBlurayPlayers"};

std::string DescribeUnsuitableDisc(MediaType media, CompilationType type)
{
    if (media == MediaType::NoDisc) {
        return FormatString("The disc type being burned is a %s and you have no disc loaded. Please insert a "
                            "disc.\n\nYou can also get this error if the disc loaded is not supported by your drive, "
                            "for instance you have loaded a DVD-R in a drive that cannot burn them like a CD only "
                            "burner or a DVD-ROM drive.",
                            GetCompilationTypeName(type));
    }
    return FormatString(
        "The disc type being burned is a %s and you have loaded a %s. Please insert an appropriate disc.",
        GetCompilationTypeName(type), GetMediaTypeName(media));
}

// The tick box starts set, and its state is stored only along with a yes. Someone who clears it
// and then cancels is asked again next time. An unattended run gets the second answer, so it does
// not overwrite through this question.
bool ConfirmOverwrite(Messages& messages, MediaType media)
{
    bool askAgain = true;
    const Question question{
        .text = FormatString(
            "The %s disc you inserted is not blank, would you like to overwrite the existing data and continue?",
            GetMediaTypeName(media)),
        .title = "Overwrite Confirmation",
        .buttons = {"Overwrite", "Cancel"},
        .escape = Answer::Second,
        .unattended = Answer::Second,
        .escapeLeadsOn = true, // back to the burn dialog
    };
    if (messages.Ask(question, "Ask this every time", askAgain) != Answer::First)
        return false;
    kAskBeforeOverwritingSetting.Set(askAgain);
    return true;
}

} // namespace

bool AsksBeforeOverwriting()
{
    return kAskBeforeOverwritingSetting.Get();
}

bool CheckLoadedDisc(Messages& messages, const Burner& burner, CompilationType type, LDiskBurnSettings& settings)
{
    const MediaType media = burner.mediaType;
    if (!IsMediaCompatible(media, type)) {
        messages.ShowError(DescribeUnsuitableDisc(media, type));
        return false;
    }
    // Audio tracks may be added to a disc that still takes them, so such a disc need not be blank.
    // For other types it goes on to the tests below.
    if (burner.blank || (burner.takesMoreAudio && type == CompilationType::AudioCd))
        return true;
    if (!IsRewritableMedia(media)) {
        messages.ShowError(FormatString(
            "The inserted disc is a %s and is not empty or erasable, please insert another disc into the drive",
            GetMediaTypeName(media)));
        return false;
    }
    // Nothing is asked when erasing is already on. With erasing off and the prompt disabled,
    // erasing is switched on silently; with the prompt enabled, Cancel leaves it off and the check
    // fails. The change is made in the caller's settings and is not saved here.
    if (!settings.eraseRewritable)
        settings.eraseRewritable = !AsksBeforeOverwriting() || ConfirmOverwrite(messages, media);
    return settings.eraseRewritable;
}

bool CheckTemporarySpace(Messages& messages, uint64_t bytes)
{
    constexpr int kMebibyteShift = 20;
    const std::string folder = GetTempFolder();
    // Free space that cannot be determined counts as 0, so only a compilation needing 0 bytes
    // passes then.
    const uint64_t free = GetFreeSpace(folder).value_or(0);
    if (free >= bytes)
        return true;
    // The free space is rounded down and the need goes one above its rounded value, so the message
    // never shows two equal figures: 100.2 MB free against 100.7 MB needed reads 100 and 101. An
    // exact need of 700 MB reads 701.
    messages.ShowError(FormatString(
        "Insufficient free space on %s to create this compilation, there is %dMB free and you require %dMB",
        messages.Name(GetVolumeMountPoint(folder)), free >> kMebibyteShift, (bytes >> kMebibyteShift) + 1));
    return false;
}

void NoteMissingBluRayBurner(Messages& messages)
{
    // A single burner that can write Blu-ray ends the function before the setting is read or a
    // question is put.
    for (const Burner& burner : GetBurnerList().burners) {
        if (burner.capabilities.CanWrite(MediaClass::BluRay))
            return;
    }
    if (kNoBluRayNoticeSetting.Get())
        return;

    bool neverAgain = false;
    Question question{
        .text = "There were no Blu-ray burners found on this system.  Although you can still make image files, you "
                "won't be able to make a Blu-ray disc until a burner is connected.",
        .title = "No Blu-ray Burner",
        .unattended = Answer::Second,
    };
    // The list is offered only where a web site is configured. Otherwise the question stays a
    // plain notice with its default buttons.
    const bool hasList = HasServer(Server::WebSite);
    if (hasList) {
        question.text += "  Would you like to see a list of Qor recommended burners?";
        question.buttons = {"View Recommended Burners", "No Thanks"};
        question.escape = Answer::Second;
        question.escapeLeadsOn = true;
    }
    // Ask stands to the left of &&, so the notice appears with or without a list. The test of
    // hasList keeps the first answer to the plain notice from opening a page.
    if (messages.Ask(question, "Don't show me this again", neverAgain) == Answer::First && hasList)
        OpenMakerWebPage("recommendedburners");
    // Stored whichever button was chosen, unlike the overwrite prompt.
    kNoBluRayNoticeSetting.Set(neverAgain);
}

} // namespace tolvane
