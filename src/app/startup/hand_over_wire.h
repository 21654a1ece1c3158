// What a launch and the running instance send each other over the socket: the command block, the whole line after
// it, the words that the line was taken or that its launch was interrupted, and the answer.
#pragma once

#include "app/startup/single_instance.h"
#include "base/bytes.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tolvane {

// How long either end gives an answer or a word of its own to go out.
constexpr int kReplyTimeoutMs = 5000;
// More than a process is given on its command line.
constexpr uint32_t kMostLineBytes = 1 << 24;
// Sent once the line is in.
constexpr uint32_t kLineTaken = FourCc("katT");
// Sent by a launch that was interrupted while it waited, with the signal's number.
constexpr uint32_t kLaunchInterrupted = FourCc("sig!");

LByteBuffer EncodeReply(const HandOverReply& reply);

// The rest of the answer, once its status is in. It comes at once.
std::optional<HandOverReply> ReceiveReplyAfterStatus(LTaskContext& task, int socket, int32_t status);

struct HandOverMessage {
    LByteBuffer bytes;
    bool fitsBlock = false; // an older instance gets the whole line too
};

// The block, then the whole line's length and the folder and the arguments, each ended by a zero byte. A line that
// does not fit the block leaves it empty, which an older instance takes for a line without arguments.
std::optional<HandOverMessage> EncodeHandOver(const LStringList& line, const std::string& folder);

bool HasFullLineMark(ByteSpan block);

struct HandedLine {
    LStringList arguments; // the first is the program's
    std::string folder;
};

// Copies that cannot be made refuse the line.
std::optional<HandedLine> DecodeFullLine(ByteSpan bytes);

} // namespace tolvane
