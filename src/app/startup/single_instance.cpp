#include "app/startup/single_instance.h"

#include "base/path.h"
#include "base/product.h"
#include "services/suite/command_block.h"

#include <algorithm>
#include <cstring>

namespace tolvane {
namespace {

constexpr int kTransferTimeoutMs = 50'000;
constexpr int kReplyTimeoutMs = 5000;
constexpr int kTakeTimeoutMs = SingleInstance::kTakeTimeoutSeconds * 1000;
// A peer that has not sent its whole line by then is dropped, so that idle ones do not hold the few connections
// that are served at once.
constexpr int kIdleTimeoutMs = 5000;
constexpr int kClaimRetryMs = 20;

// In the block's last field, which a line that fits the block leaves free.
constexpr std::string_view kFullLineMark = "Tolvane: the whole line follows";
constexpr size_t kFullLineMarkOffset = kCommandBlockSize - kCommandBlockFieldSize;
// More than a process is given on its command line.
constexpr uint32_t kMostLineBytes = 1 << 24;
// Sent once the line is in.
constexpr uint32_t kLineTaken = FourCc("katT");

struct ReplyHeader {
    int32_t status;
    uint32_t flags;
    uint32_t length;
};
constexpr uint32_t kSeenFlag = 1;
constexpr uint32_t kMostReplyBytes = 1 << 16;

LByteBuffer EncodeReply(const HandOverReply& reply)
{
    const std::string_view text = CutUtf8(reply.text, kMostReplyBytes);
    const ReplyHeader header{reply.status, reply.seen ? kSeenFlag : 0, uint32_t(text.size())};
    LByteBuffer bytes(sizeof header + text.size());
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, text.data(), text.size());
    return bytes;
}

// The rest of the answer, once its status is in. It comes at once.
std::optional<HandOverReply> ReceiveReplyAfterStatus(LTaskContext& task, int socket, int32_t status)
{
    struct {
        uint32_t flags;
        uint32_t length;
    } rest{};
    static_assert(sizeof rest + sizeof status == sizeof(ReplyHeader));
    if (ReceiveAll(task, socket, WritableBytesOf(std::span(&rest, 1)), kTransferTimeoutMs) != TaskResult::Done ||
        rest.length > kMostReplyBytes)
        return std::nullopt;
    std::string text(rest.length, '\0');
    if (ReceiveAll(task, socket, WritableBytesOf(std::span(text)), kTransferTimeoutMs) != TaskResult::Done)
        return std::nullopt;
    return HandOverReply{status, std::move(text), (rest.flags & kSeenFlag) != 0};
}

// Waits for as long as the line takes to run.
std::optional<HandOverReply> ReceiveReply(LTaskContext& task, int socket)
{
    int32_t status = 0;
    if (ReceiveAll(task, socket, WritableBytesOf(std::span(&status, 1)), kWaitForever) != TaskResult::Done)
        return std::nullopt;
    return ReceiveReplyAfterStatus(task, socket, status);
}

struct HandOverMessage {
    LByteBuffer bytes;
    bool fitsBlock = false; // an older instance gets the whole line too
};

// The block, then the whole line's length and the folder and the arguments, each ended by a zero byte. A line that
// does not fit the block leaves it empty, which an older instance takes for a line without arguments.
std::optional<HandOverMessage> EncodeHandOver(const LStringList& line, const std::string& folder)
{
    std::optional<LByteBuffer> block = line.size() < kCommandBlockFields ? EncodeCommandBlock(line) : std::nullopt;
    HandOverMessage message{block ? std::move(*block) : *EncodeCommandBlock({}), block.has_value()};
    std::ranges::copy(kFullLineMark, &message.bytes[kFullLineMarkOffset]);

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
    return count < int32_t(kCommandBlockFields) && AsText(field).starts_with(kFullLineMark) &&
           field[kFullLineMark.size()] == 0;
}

struct HandedLine {
    LStringList arguments; // the first is the program's
    std::string folder;
};

std::optional<HandedLine> ReceiveFullLine(LTaskContext& task, int socket, const Deadline& deadline)
{
    uint32_t length = 0;
    if (ReceiveAll(task, socket, WritableBytesOf(std::span(&length, 1)), deadline.RemainingMs()) != TaskResult::Done ||
        length > kMostLineBytes)
        return std::nullopt;
    std::string text(length, '\0');
    if (ReceiveAll(task, socket, WritableBytesOf(std::span(text)), deadline.RemainingMs()) != TaskResult::Done ||
        !text.ends_with('\0'))
        return std::nullopt;
    text.pop_back();
    const std::vector<std::string_view> pieces = Split(text, '\0');
    if (pieces.size() < 2)
        return std::nullopt;
    return HandedLine{{pieces.begin() + 1, pieces.end()}, std::string(pieces.front())};
}

} // namespace

struct LaunchReply::State {
    std::mutex lock;
    std::optional<HandOverReply> reply;
    LSignalObject done; // answered, or dropped
};

// The last copy that goes without answering lets the waiting thread go.
struct LaunchReply::Channel {
    explicit Channel(std::shared_ptr<State> shared) : state(std::move(shared)) {}
    ~Channel() { state->done.Set(); }
    std::shared_ptr<State> state;
};

LaunchReply::LaunchReply(std::shared_ptr<State> state, std::string folder)
    : m_channel(std::make_shared<Channel>(std::move(state))), m_folder(std::move(folder))
{}

void LaunchReply::Send(HandOverReply reply) const
{
    if (!m_channel)
        return;
    State& state = *m_channel->state;
    const std::scoped_lock lock(state.lock);
    if (!state.reply)
        state.reply = std::move(reply);
    state.done.Set();
}

SingleInstance::Outcome SingleInstance::Claim(const LStringList& arguments)
{
    // The receiver does not look at the program's name, and the path might not fit.
    LStringList line = arguments;
    line.emplace(line.begin(), kProductId);
    // Another process may hold the name without answering: it is just starting or just ending, or it takes no
    // more connections for now.
    for (const Deadline deadline(kTakeTimeoutMs);; LPollSet().Wait(kClaimRetryMs)) {
        if (const Descriptor socket = ConnectPipe(kProductName))
            return HandOver(socket.Get(), line, deadline);
        m_listener.emplace(kProductName, [this](LTaskContext& task, int socket) { Receive(task, socket); });
        if (m_listener->IsListening() || !m_listener->IsNameTaken())
            return Outcome::First; // without a listener when the socket cannot be made: then this one runs alone
        if (deadline.HasPassed())
            return Outcome::NotTaken;
    }
}

SingleInstance::Outcome SingleInstance::HandOver(int socket, const LStringList& line, const Deadline& deadline)
{
    const std::optional<HandOverMessage> message = EncodeHandOver(line, GetAbsolutePath("."));
    if (!message)
        return Outcome::DoesNotFit;
    // An older instance hangs up once it has the block, maybe before the rest is out: it is what comes back that
    // tells the two apart.
    LSilentTaskContext task;
    SendAll(task, socket, message->bytes, deadline.RemainingMs());
    uint32_t taken = 0;
    if (ReceiveAll(task, socket, WritableBytesOf(std::span(&taken, 1)), deadline.RemainingMs()) != TaskResult::Done) {
        if (deadline.HasPassed())
            return Outcome::NotTaken;
        return message->fitsBlock ? Outcome::TakenByOlder : Outcome::DoesNotFit;
    }
    // An instance of the version before answers only once the line has run, and reads no more than the block.
    m_reply = taken == kLineTaken ? ReceiveReply(task, socket) : ReceiveReplyAfterStatus(task, socket, int32_t(taken));
    return m_reply ? Outcome::HandedOver : Outcome::EndedMeanwhile;
}

void SingleInstance::SetReceiver(Receiver receiver, Screen screen)
{
    m_receiver = std::move(receiver);
    {
        const std::scoped_lock lock(m_screenLock);
        m_screen = std::move(screen);
    }
    m_channel.Post([this] { DeliverWaiting(); });
}

std::optional<HandOverReply> SingleInstance::ScreenLine()
{
    const std::scoped_lock lock(m_screenLock);
    return m_screen ? m_screen() : std::nullopt;
}

void SingleInstance::Receive(LTaskContext& task, int socket)
{
    const Deadline idle(kIdleTimeoutMs);
    LByteBuffer block(kCommandBlockSize);
    if (ReceiveAll(task, socket, block, idle.RemainingMs()) != TaskResult::Done)
        return;
    std::optional<HandedLine> line;
    if (HasFullLineMark(block)) {
        line = ReceiveFullLine(task, socket, idle);
        if (!line || SendAll(task, socket, BytesOf(std::span(&kLineTaken, 1)), idle.RemainingMs()) != TaskResult::Done)
            return;
    } else {
        line = HandedLine{DecodeCommandBlock(block), {}};
    }
    if (line->arguments.empty())
        return;

    std::optional<HandOverReply> reply = ScreenLine();
    if (!reply) {
        const auto state = std::make_shared<LaunchReply::State>();
        m_channel.Post([this, arguments = LStringList(line->arguments.begin() + 1, line->arguments.end()),
                        answer = LaunchReply(state, line->folder)] {
            m_waiting.push_back({arguments, answer});
            DeliverWaiting();
        });
        task.WaitForSignal(state->done);
        const std::scoped_lock lock(state->lock);
        reply = std::move(state->reply);
    }
    // Also while the listener stops: the answer is short, and the sender is waiting for it.
    LSilentTaskContext unstoppable;
    if (reply)
        SendAll(unstoppable, socket, EncodeReply(*reply), kReplyTimeoutMs);
}

void SingleInstance::DeliverWaiting()
{
    while (m_receiver && !m_waiting.empty()) {
        Waiting waiting = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_receiver(waiting.arguments, std::move(waiting.reply));
    }
}

} // namespace tolvane
