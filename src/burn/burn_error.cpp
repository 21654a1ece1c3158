/*
 * Turns burn error codes into text and into the result of a task. A table gives the codes their
 * fixed sentences; an error can carry a message of its own beside its code, and
 * FormatBurnErrorLine joins the two. The makers of file errors build that message from an escaped
 * path and a reason, and the one for image writes first picks the code from errno. Long messages
 * are cut to one byte limit, at the end in Set but at the beginning in MakeFileError.
 */
#include "burn/burn_error.h"

#include "base/descriptor.h"
#include "base/text.h"

#include <algorithm>
#include <array>
#include <cerrno>

namespace tolvane {
namespace {

// In bytes of UTF-8, not characters, and including the ellipsis that MakeFileError puts in front.
constexpr size_t kMaxMessageBytes = 520;

struct ErrorText {
    BurnError code;
    std::string_view text;
};

// Searched from the top, so the order of the rows does not matter as long as each code has one.
// The row for Unknown must stay: GetBurnErrorMessage falls back on it.
constexpr auto kErrorTexts = std::to_array<ErrorText>({
    {BurnError::None, "No errors"},
    {BurnError::Cancelled, "User canceled the burn"},
    {BurnError::DiscNotEmpty, "The disc in the drive is not empty"},
    {BurnError::SourceUnreadable, "A source file cannot be read"},
    {BurnError::SourceChanged, "A source file has changed"},
    {BurnError::ImageWriteFailed, "The image file cannot be written"},
    {BurnError::ImageDiskFull, "There is not enough free space for the image file"},
    {BurnError::ImageUnreadable, "The image file cannot be read"},
    {BurnError::ImageTooLarge, "The compilation is too large for its file system"},
    {BurnError::BootImageInvalid, "The boot sectors file cannot be used"},
    {BurnError::NotBootable, "The disc is not bootable"},
    {BurnError::VideoFolderInvalid, "The VIDEO_TS folder does not make a playable DVD"},
    {BurnError::NoDisc, "There is no disc in the drive"},
    {BurnError::DriveGone, "The drive is no longer available"},
    {BurnError::DriveInUse, "The drive is in use by another program"},
    {BurnError::DriveAccessDenied, "You do not have permission to use the drive"},
    {BurnError::DriveNotReady, "The drive did not become ready"},
    {BurnError::DriveCannotWrite, "The drive cannot write this kind of disc"},
    {BurnError::WrongDisc, "The disc in the drive is of the wrong kind"},
    {BurnError::DiscTooSmall, "There is not enough space on the disc"},
    {BurnError::TooManyTracks, "An audio CD cannot have more than 99 tracks"},
    {BurnError::NoTracks, "There are no tracks to burn"},
    {BurnError::NotErasable, "The disc cannot be erased"},
    {BurnError::EraseFailed, "Error Erasing the Disc"},
    {BurnError::EncodingFailed, "An audio file could not be encoded"},
    {BurnError::WriteModeRefused, "The drive does not support the chosen way of writing"},
    {BurnError::FormatFailed, "Error Formatting the Disc"},
    {BurnError::AlreadyBurned, "The disc has already been burned"},
    {BurnError::VerificationCancelled, "The verification of the burn was canceled"},
    {BurnError::VerificationFailed, "Verification of the burn failed"},
    {BurnError::WriteFailed, "Error Writing to Disc"},
    {BurnError::FinalizeFailed, "Error Finalizing the Disc"},
    {BurnError::CdTextNotWritten, "The disc has no CD-TEXT"},
    {BurnError::NoDataOnDisc, "The disc has no data track"},
    {BurnError::CopyProtected, "The disc is copy protected"},
    {BurnError::CannotAuthor, "There is not enough space to author the disc"},
    {BurnError::DvdAuthoringFailed, "DVD Authoring failed, please check the video files and available free space"},
    {BurnError::DiscUnreadable, "The disc cannot be read"},
    {BurnError::OutOfResources, "The system cannot give the job what it needs"},
    {BurnError::NoDriveSelected, "No drive is selected"},
    {BurnError::BluRayAuthoringFailed, "Blu-ray authoring failed, please check the video files and free space"},
    {BurnError::Unknown, "Unknown error"},
    {BurnError::SoundConcealed, "Part of a sound file is damaged, and was left out or concealed"},
    {BurnError::MusicLeftOut, "An ISO image holds no music"},
    {BurnError::LossyPartOnly, "A sound file's correction file is missing or cannot be read"},
    {BurnError::CdTextShortened, "The CD-TEXT is shortened to fit in the lead-in"},
});

} // namespace

void BurnErrorCode::Set(BurnError code, std::string_view message)
{
    // Replaces the code and the message together, so nothing of an earlier error is left beside
    // the new code.
    first = {code, std::string(CutUtf8(message, kMaxMessageBytes))};
}

TaskResult ToTaskResult(const BurnErrorCode& outcome)
{
    // Tested before Failed(), so that both kinds of cancelling come out as Cancelled and not as a
    // failure.
    if (outcome.Is(BurnError::Cancelled) || outcome.Is(BurnError::VerificationCancelled))
        return TaskResult::Cancelled;
    return outcome.Failed() ? TaskResult::Failed : TaskResult::Done;
}

std::string_view GetBurnErrorMessage(BurnError code)
{
    // A code without a row gets the text of Unknown through one more call; without a row for
    // Unknown itself, that call would repeat without end. The view returned points at a string
    // literal, so it stays valid.
    const auto* row = std::ranges::find(kErrorTexts, code, &ErrorText::code);
    return row != kErrorTexts.end() ? row->text : GetBurnErrorMessage(BurnError::Unknown);
}

std::string FormatBurnErrorLine(const BurnErrorCodeData& entry)
{
    std::string text(GetBurnErrorMessage(entry.code));
    if (entry.message.empty())
        return text;
    // A failed verification shows its message alone, without the fixed sentence. Others show both,
    // as in "The image file cannot be read - /a.iso: reason". With no message, the return above
    // gives the fixed sentence for any code.
    return entry.code == BurnError::VerificationFailed ? entry.message : text + " - " + entry.message;
}

BurnErrorCode MakeFileError(BurnError code, std::string_view path, int systemError)
{
    // Takes an errno value and passes its text on to the overload below, which does the
    // shortening.
    return MakeFileError(code, path, SystemErrorText(systemError));
}

BurnErrorCode MakeImageWriteError(std::string_view path, int systemError)
{
    // A used-up quota counts as a full disk, since to the writer both mean that no room is left.
    // Any other value, such as EIO, gives ImageWriteFailed.
    const bool full = systemError == ENOSPC || systemError == EDQUOT;
    return MakeFileError(full ? BurnError::ImageDiskFull : BurnError::ImageWriteFailed, path, systemError);
}

BurnErrorCode MakeFileError(BurnError code, std::string_view path, std::string_view reason)
{
    // A long path loses its beginning, so that the file's name and the reason still fit.
    constexpr std::string_view kEllipsis = "...";
    // Escaped before it is measured, as escaping can change the length that the limit applies to.
    const std::string message = EscapeName(path) + ": " + std::string(reason);
    if (message.size() <= kMaxMessageBytes)
        return {code, message};
    constexpr size_t kLongestCharacter = 4;
    // A message of 600 bytes is 600 + 3 - 520 = 83 over, counting the ellipsis. The cut is asked
    // for 87, because one that stops at a character's boundary can come out up to three bytes
    // short: dropping 84 to 87 bytes leaves 516 to 519 with the ellipsis, within the limit.
    const size_t excess = message.size() + kEllipsis.size() - kMaxMessageBytes;
    return {code, std::string(kEllipsis) + message.substr(CutUtf8(message, excess + kLongestCharacter).size())};
}

} // namespace tolvane
