/*
 * Turns command lines and their answers into bytes and back. A line goes out as a fixed-size
 * command block with a mark in its last field, then a 32-bit length, then the folder and the
 * arguments, each ended by a null. The listener tests the block with HasFullLineMark before it
 * expects a length, and hands what follows to DecodeFullLine. The answer is a small header and its
 * text, whose status the caller reads before ReceiveReplyAfterStatus gets the rest.
 */
#include "app/startup/hand_over_wire.h"

#include "base/format.h"
#include "services/suite/command_block.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tolvane {
namespace {

constexpr int kTransferTimeoutMs = 50'000;

// In the block's last field, which a line that fits the block leaves free.
constexpr std::string_view kFullLineMark = "Tolvane: the whole line follows";
constexpr size_t kFullLineMarkOffset = kCommandBlockSize - kCommandBlockFieldSize;

// Sent as raw memory, so both ends must agree on its layout; status stays first because it is
// received apart from the rest.
struct ReplyHeader {
    int32_t status;
    uint32_t flags;
    uint32_t length;
};
constexpr uint32_t kSeenFlag = 1;
// Both are sent by this version: an older one says nothing of what became of a line whose launch was interrupted.
constexpr uint32_t kTakeBackToldFlag = 2;
constexpr uint32_t kTakenBackFlag = 4;
constexpr uint32_t kMostReplyBytes = 1 << 16;

// A longer text keeps its end, which says how the line ended, and says how many lines were left out before it.
std::string CutReplyText(std::string_view text)
{
    if (text.size() <= kMostReplyBytes)
        return std::string(text);
    constexpr size_t kRoomForNote = 64;
    // For 70000 bytes this is 70000 - 65472 = 4528. The search starts one byte earlier, so a line
    // that begins exactly there is kept whole; otherwise the cut moves past the next newline, if
    // there is one.
    size_t start = text.size() - (kMostReplyBytes - kRoomForNote);
    start = text.find('\n', start - 1) == std::string_view::npos ? start : text.find('\n', start - 1) + 1;
    const std::string_view kept = text.substr(start);
    const auto leftOut = std::ranges::count(text.substr(0, start), '\n');
    return FormatString("(%d lines left out)\n", int(leftOut)) + std::string(kept);
}

} // namespace

LByteBuffer EncodeReply(const HandOverReply& reply)
{
    const std::string text = CutReplyText(reply.text);
    uint32_t flags = reply.seen ? kSeenFlag : 0;
    // An unset takenBack sends neither bit, false sends 2 and true sends 6, so the receiver can
    // tell "no" from "not told".
    if (reply.takenBack)
        flags |= kTakeBackToldFlag | (*reply.takenBack ? kTakenBackFlag : 0);
    const ReplyHeader header{reply.status, flags, uint32_t(text.size())};
    LByteBuffer bytes(sizeof header + text.size());
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, text.data(), text.size());
    return bytes;
}

std::optional<HandOverReply> ReceiveReplyAfterStatus(LTaskContext& task, int socket, int32_t status)
{
    struct {
        uint32_t flags;
        uint32_t length;
    } rest{};
    static_assert(sizeof rest + sizeof status == sizeof(ReplyHeader));
    // The length is checked before the string is allocated, so a wrong one cannot ask for more
    // than the limit.
    if (ReceiveAll(task, socket, WritableBytesOf(std::span(&rest, 1)), kTransferTimeoutMs) != TaskResult::Done ||
        rest.length > kMostReplyBytes)
        return std::nullopt;
    std::string text(rest.length, '\0');
    if (ReceiveAll(task, socket, WritableBytesOf(std::span(text)), kTransferTimeoutMs) != TaskResult::Done)
        return std::nullopt;
    HandOverReply reply{status, std::move(text), (rest.flags & kSeenFlag) != 0};
    if (rest.flags & kTakeBackToldFlag)
        reply.takenBack = (rest.flags & kTakenBackFlag) != 0;
    return reply;
}

std::optional<HandOverMessage> EncodeHandOver(const LStringList& line, const std::string& folder)
{
    // A line that used every field would lose its last argument to the mark, so it gets an empty
    // block instead.
    std::optional<LByteBuffer> block = line.size() < kCommandBlockFields ? EncodeCommandBlock(line) : std::nullopt;
    HandOverMessage message{block ? std::move(*block) : *EncodeCommandBlock({}), block.has_value()};
    std::ranges::copy(kFullLineMark, &message.bytes[kFullLineMarkOffset]);

    // Folder "/a" with arguments "x" and "y" gives "/a\0x\0y\0", 7 bytes.
    std::string text = folder + '\0';
    for (const std::string& argument : line)
        text += argument + '\0';
    if (text.size() > kMostLineBytes)
        return std::nullopt;
    const auto length = uint32_t(text.size());
    const ByteSpan lengthBytes = BytesOf(std::span(&length, 1));
    message.bytes.insert(message.bytes.end(), lengthBytes.begin(), lengthBytes.end());
    message.bytes.insert(message.bytes.end(), text.begin(), text.end());
    return message;
}

bool HasFullLineMark(ByteSpan block)
{
    int32_t count = 0;
    std::memcpy(&count, block.data(), sizeof count);
    const ByteSpan field = block.subspan(kFullLineMarkOffset, kCommandBlockFieldSize);
    // With every field in use, the last one is an argument, even if it reads like the mark.
    return count < int32_t(kCommandBlockFields) && AsText(field).starts_with(kFullLineMark) &&
           field[kFullLineMark.size()] == 0;
}

std::optional<HandedLine> DecodeFullLine(ByteSpan bytes)
{
    std::string_view text = AsText(bytes);
    if (!text.ends_with('\0'))
        return std::nullopt;
    // Otherwise the last null would count as a separator with one more, empty piece behind it.
    text.remove_suffix(1);
    try {
        const std::vector<std::string_view> pieces = Split(text, '\0');
        // The folder alone is no line: at least one argument must follow.
        if (pieces.size() < 2)
            return std::nullopt;
        return HandedLine{{pieces.begin() + 1, pieces.end()}, std::string(pieces.front())};
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace tolvane
