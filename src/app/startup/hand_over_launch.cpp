// The launch's side of the hand-over: it finds the running instance or becomes it, hands over its line, and waits
// for the answer.
#include "app/startup/hand_over_listener.h"
#include "app/startup/hand_over_wire.h"
#include "app/startup/single_instance.h"
#include "base/interruption.h"
#include "base/path.h"
#include "base/process.h"
#include "base/product.h"
#include "services/suite/command_block.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>

namespace tolvane {
namespace {

constexpr int kTakeTimeoutMs = SingleInstance::kTakeTimeoutSeconds * 1000;
constexpr int kClaimRetryMs = 20;
// How often a launch looks whether the instance has read what it sent, and whether it could take the connection at
// all.
constexpr int kReadCheckMs = 5;
constexpr int kPeerLookMs = 500;
// After its launch was interrupted, the line's job is given this long to end and answer; the interruption's own
// backstop ends the launch a little later in any case.
constexpr int kInterruptedReplyMs = 25'000;

// Waits for as long as the line takes to run. When this launch is asked to end meanwhile, the instance is told, so
// that the line ends with it, and its answer is still taken for a while.
std::optional<HandOverReply> ReceiveReply(LTaskContext& task, int socket)
{
    bool toldInterruption = false;
    Deadline deadline(kWaitForever);
    for (;;) {
        LPollSet set(socket);
        set.Add(GetInterruptionSignal());
        if (!set.Wait(deadline.RemainingMs()))
            return std::nullopt;
        if (IsInterrupted() && !toldInterruption) {
            toldInterruption = true;
            deadline = Deadline(kInterruptedReplyMs);
            const int32_t message[] = {int32_t(kLaunchInterrupted), GetInterruptionNumber()};
            SendAll(task, socket, BytesOf(std::span<const int32_t>(message)), kReplyTimeoutMs);
        }
        if (!set.IsReady(socket))
            continue;
        int32_t status = 0;
        if (ReceiveAll(task, socket, WritableBytesOf(std::span(&status, 1)), deadline.RemainingMs()) !=
            TaskResult::Done)
            return std::nullopt;
        return ReceiveReplyAfterStatus(task, socket, status);
    }
}

} // namespace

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
        // Before the socket, so that it takes the lowest free number.
        Descriptor reserve = OpenReserveDescriptor();
        auto socket = std::make_unique<LPipeSocket>(kProductName);
        if (socket->IsListening()) {
            m_listener = std::make_unique<Listener>(*this, std::move(socket), std::move(reserve));
            return Outcome::First;
        }
        if (!socket->IsNameTaken()) {
            // Then this one runs alone.
            m_listenFailure = FormatString("%s: %s", socket->GetPath(), std::strerror(socket->GetFailure()));
            return Outcome::First;
        }
        if (deadline.HasPassed())
            return Outcome::NotTaken;
    }
}

// What an instance does tells an older one apart: it reads the block and no more, and hangs up without a word
// or answers once the line has run. One of this version reads the rest and says that it has the line; one that is
// just ending hangs up before it has read the block, or after it has read the rest.
SingleInstance::Outcome SingleInstance::HandOver(int socket, const LStringList& line, const Deadline& deadline)
{
    // A signal from now on is told to the instance once it has the line.
    CatchInterruptions();
    const std::optional<HandOverMessage> message = EncodeHandOver(line, GetAbsolutePath("."));
    if (!message)
        return Outcome::DoesNotFit;
    const Outcome older = message->fitsBlock ? Outcome::TakenByOlder : Outcome::DoesNotFit;
    LSilentTaskContext task;
    LInterruptibleTaskContext sending;
    const ByteSpan bytes = message->bytes;
    // A signal that comes while the line is being sent, or before the instance has read it, ends the launch at once,
    // and the line goes with its connection; one that comes later is told to the instance.
    const auto cutShort = [&] { return IsInterrupted() && GetUnreadBytes(socket) > 0; };

    // Whether the peer hung up, and whether it had read all that was sent (a plain end) or not (a reset).
    enum class Heard { Nothing, Data, ReadAllAndHungUp, HungUpUnread };
    const auto listen = [&](int timeoutMs) {
        if (!LPollSet(socket).Wait(timeoutMs))
            return Heard::Nothing;
        uint8_t byte = 0;
        const ssize_t count = recv(socket, &byte, 1, MSG_PEEK);
        if (count > 0)
            return Heard::Data;
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            return Heard::Nothing;
        return count == 0 ? Heard::ReadAllAndHungUp : Heard::HungUpUnread;
    };
    // An instance that refuses at once may answer before it has read the block, and hang up.
    Heard heard = Heard::Nothing;
    if (SendAll(sending, socket, bytes.first(kCommandBlockSize), deadline.RemainingMs()) != TaskResult::Done) {
        if ((heard = listen(0)) != Heard::Data)
            return IsInterrupted()        ? Outcome::Interrupted
                   : deadline.HasPassed() ? Outcome::NotTaken
                                          : Outcome::EndedMeanwhile;
    }
    // An instance that has no descriptor left to take the connection with cannot say so; this launch sees it instead.
    for (Deadline look(kPeerLookMs);
         heard == Heard::Nothing && GetUnreadBytes(socket) > 0 && !deadline.HasPassed() && !cutShort();) {
        heard = listen(std::min(deadline.RemainingMs(), kReadCheckMs));
        if (heard != Heard::Nothing || !look.HasPassed())
            continue;
        if (const std::optional<int> limit = FindFileLimitReached(GetPeerProcessId(socket))) {
            m_reply = HandOverReply{.status = 1, .text = DescribeShortOfDescriptors(*limit)};
            return Outcome::HandedOver;
        }
        look = Deadline(kPeerLookMs);
    }
    if (heard == Heard::Nothing && GetUnreadBytes(socket) > 0)
        return cutShort() ? Outcome::Interrupted : Outcome::NotTaken;
    if (heard == Heard::ReadAllAndHungUp)
        return older;
    if (heard == Heard::HungUpUnread)
        return Outcome::EndedMeanwhile;

    // An instance of the version before answers only once the line has run: its status may already be here.
    bool restRead = false;
    if (heard == Heard::Nothing) {
        const ByteSpan rest = bytes.subspan(kCommandBlockSize);
        if (SendAll(sending, socket, rest, deadline.RemainingMs()) != TaskResult::Done) {
            if ((heard = listen(0)) != Heard::Data)
                return IsInterrupted() ? Outcome::Interrupted : deadline.HasPassed() ? Outcome::NotTaken : older;
        }
        constexpr size_t kMostBuffered = 1 << 18;
        restRead = rest.size() > kMostBuffered;
        while ((heard = listen(std::min(deadline.RemainingMs(), kReadCheckMs))) == Heard::Nothing &&
               !deadline.HasPassed() && !cutShort()) {
            // Only a sample taken before any hang-up counts.
            restRead = restRead || (GetUnreadBytes(socket) == 0 && !LPollSet(socket).PollNow());
        }
        if (heard == Heard::Nothing)
            return cutShort() ? Outcome::Interrupted : Outcome::NotTaken;
        if (heard != Heard::Data)
            return restRead || heard == Heard::ReadAllAndHungUp ? Outcome::EndedMeanwhile : older;
    }
    uint32_t taken = 0;
    if (ReceiveAll(task, socket, WritableBytesOf(std::span(&taken, 1)), deadline.RemainingMs()) != TaskResult::Done)
        return Outcome::EndedMeanwhile;
    m_reply = taken == kLineTaken ? ReceiveReply(task, socket) : ReceiveReplyAfterStatus(task, socket, int32_t(taken));
    return m_reply ? Outcome::HandedOver : Outcome::EndedMeanwhile;
}

} // namespace tolvane
