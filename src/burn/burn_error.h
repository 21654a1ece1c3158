// The outcome of a burn-engine operation: what went wrong, to which file or command, and the drive's sense data.
#pragma once

#include "base/task_context.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// The numbers are reported on the command line, so they never change. Their texts are in burn_error.cpp.
enum class BurnError {
    None = 0,
    Cancelled = 1,
    DiscNotEmpty = 2,
    SourceUnreadable = 3,
    SourceChanged = 4,
    ImageWriteFailed = 5,
    ImageDiskFull = 6,
    ImageUnreadable = 7,
    ImageTooLarge = 8,
    BootImageInvalid = 9,
    NotBootable = 10,
    VideoFolderInvalid = 11,
    NoDisc = 14,
    DriveGone = 15,
    DriveInUse = 16,
    DriveAccessDenied = 17,
    DriveNotReady = 18,
    DriveCannotWrite = 19,
    WrongDisc = 20,
    DiscTooSmall = 21,
    TooManyTracks = 22,
    NoTracks = 23,
    NotErasable = 24,
    EraseFailed = 25,
    EncodingFailed = 26,
    WriteModeRefused = 27,
    FormatFailed = 28,
    AlreadyBurned = 29,
    VerificationCancelled = 30, // the disc itself is complete
    VerificationFailed = 31,
    WriteFailed = 32,
    FinalizeFailed = 33,
    CdTextNotWritten = 34,
    NoDataOnDisc = 35,
    CopyProtected = 36,
    CannotAuthor = 37,
    DvdAuthoringFailed = 40,
    DiscUnreadable = 42,
    OutOfResources = 43, // no thread or descriptor to be had
    NoDriveSelected = 46,
    BluRayAuthoringFailed = 48,
    Unknown = 49,
    SoundConcealed = 50, // not a failure: the decoder of a lossy file made up for damage
    MusicLeftOut = 51,   // not a failure: an image of a CD of data and music holds its data alone
    LossyPartOnly = 52,  // not a failure: a hybrid file's correction file is missing, so its lossy part was used
};

struct BurnErrorCodeData {
    BurnError code = BurnError::None;
    std::string message; // what the code's own text does not say, such as a file name; may be empty
    uint8_t senseKey = 0;
    uint8_t asc = 0;
    uint8_t ascq = 0;
};

// The first entry decides the outcome. Further entries are errors that did not end the operation.
struct BurnErrorCode {
    BurnErrorCode() = default;
    BurnErrorCode(BurnError code, std::string_view message = {}) { Set(code, message); }

    void Clear() { *this = {}; }
    // Replaces the first entry, sense data included. The message is cut to 520 bytes.
    void Set(BurnError code, std::string_view message = {});
    bool Is(BurnError code) const { return first.code == code; }
    bool IsNot(BurnError code) const { return first.code != code; }
    bool Failed() const { return IsNot(BurnError::None); }

    BurnErrorCodeData first;
    std::vector<BurnErrorCodeData> further;
};

// Either kind of cancel is Cancelled.
TaskResult ToTaskResult(const BurnErrorCode& outcome);

// "Unknown error" for a number that has no text.
std::string_view GetBurnErrorMessage(BurnError code);

// The line that the user reads: the code's text, then the entry's message.
std::string FormatBurnErrorLine(const BurnErrorCodeData& entry);

// The message "<path>: <reason>".
BurnErrorCode MakeFileError(BurnError code, std::string_view path, std::string_view reason);
BurnErrorCode MakeFileError(BurnError code, std::string_view path, int systemError);

// For an image file that cannot be written; a full disk has a code of its own.
BurnErrorCode MakeImageWriteError(std::string_view path, int systemError);

} // namespace tolvane
