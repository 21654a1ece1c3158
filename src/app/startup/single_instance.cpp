#include "app/startup/single_instance.h"

#include "base/clock.h"
#include "base/product.h"
#include "services/suite/command_block.h"

namespace tolvane {
namespace {

constexpr int kTransferTimeoutMs = 50'000;

// How long another process may hold the name without answering: it is just starting, or just ending.
constexpr int kClaimTimeoutMs = 1000;
constexpr int kClaimRetryMs = 20;

SingleInstance::Outcome HandOver(int socket, LStringList arguments)
{
    // The receiver does not look at the program's name, and the path might not fit.
    arguments.emplace(arguments.begin(), kProductId);
    const std::optional<LByteBuffer> block = EncodeCommandBlock(arguments);
    if (!block)
        return SingleInstance::Outcome::DoesNotFit;
    LSilentTaskContext task;
    return SendAll(task, socket, *block, kTransferTimeoutMs) == TaskResult::Done ? SingleInstance::Outcome::HandedOver
                                                                                 : SingleInstance::Outcome::NotTaken;
}

} // namespace

SingleInstance::Outcome SingleInstance::Claim(const LStringList& arguments)
{
    for (const Deadline deadline(kClaimTimeoutMs); !deadline.HasPassed(); LPollSet().Wait(kClaimRetryMs)) {
        if (const Descriptor socket = ConnectPipe(kProductName))
            return HandOver(socket.Get(), arguments);
        m_listener.emplace(kProductName, [this](LTaskContext& task, int socket) { Receive(task, socket); });
        if (m_listener->IsListening())
            break;
    }
    return Outcome::First;
}

void SingleInstance::SetReceiver(Receiver receiver)
{
    m_receiver = std::move(receiver);
    m_channel.Post([this] { DeliverWaiting(); });
}

void SingleInstance::Receive(LTaskContext& task, int socket)
{
    LByteBuffer block(kCommandBlockSize);
    if (ReceiveAll(task, socket, block, kTransferTimeoutMs) != TaskResult::Done)
        return;
    const LStringList line = DecodeCommandBlock(block);
    if (line.empty())
        return;
    m_channel.Post([this, arguments = LStringList(line.begin() + 1, line.end())] {
        m_waiting.push_back(arguments);
        DeliverWaiting();
    });
}

void SingleInstance::DeliverWaiting()
{
    while (m_receiver && !m_waiting.empty()) {
        const LStringList arguments = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_receiver(arguments);
    }
}

} // namespace tolvane
