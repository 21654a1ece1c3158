#include "app/startup/single_instance.h"

#include "base/clock.h"
#include "base/product.h"
#include "services/suite/command_block.h"

#include <cstring>

namespace tolvane {
namespace {

constexpr int kTransferTimeoutMs = 50'000;
constexpr int kReplyTimeoutMs = 5000;

// How long another process may hold the name without answering: it is just starting, or just ending.
constexpr int kClaimTimeoutMs = 1000;
constexpr int kClaimRetryMs = 20;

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

// Waits for as long as the line takes to run. A peer that closes without a word is an older instance.
std::optional<HandOverReply> ReceiveReply(LTaskContext& task, int socket)
{
    ReplyHeader header{};
    if (ReceiveAll(task, socket, {reinterpret_cast<uint8_t*>(&header), sizeof header}, kWaitForever) !=
            TaskResult::Done ||
        header.length > kMostReplyBytes)
        return std::nullopt;
    std::string text(header.length, '\0');
    if (ReceiveAll(task, socket, {reinterpret_cast<uint8_t*>(text.data()), text.size()}, kTransferTimeoutMs) !=
        TaskResult::Done)
        return std::nullopt;
    return HandOverReply{header.status, std::move(text), (header.flags & kSeenFlag) != 0};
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

LaunchReply::LaunchReply(std::shared_ptr<State> state) : m_channel(std::make_shared<Channel>(std::move(state))) {}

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
    for (const Deadline deadline(kClaimTimeoutMs); !deadline.HasPassed(); LPollSet().Wait(kClaimRetryMs)) {
        if (const Descriptor socket = ConnectPipe(kProductName)) {
            // The receiver does not look at the program's name, and the path might not fit.
            LStringList line = arguments;
            line.emplace(line.begin(), kProductId);
            const std::optional<LByteBuffer> block = EncodeCommandBlock(line);
            if (!block)
                return Outcome::DoesNotFit;
            LSilentTaskContext task;
            if (SendAll(task, socket.Get(), *block, kTransferTimeoutMs) != TaskResult::Done)
                return Outcome::NotTaken;
            m_reply = ReceiveReply(task, socket.Get());
            return Outcome::HandedOver;
        }
        m_listener.emplace(kProductName, [this](LTaskContext& task, int socket) { Receive(task, socket); });
        if (m_listener->IsListening())
            break;
    }
    return Outcome::First;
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
    LByteBuffer block(kCommandBlockSize);
    if (ReceiveAll(task, socket, block, kTransferTimeoutMs) != TaskResult::Done)
        return;
    const LStringList line = DecodeCommandBlock(block);
    if (line.empty())
        return;

    std::optional<HandOverReply> reply = ScreenLine();
    if (!reply) {
        const auto state = std::make_shared<LaunchReply::State>();
        m_channel.Post([this, arguments = LStringList(line.begin() + 1, line.end()), answer = LaunchReply(state)] {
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
