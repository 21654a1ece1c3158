#include "app/startup/hand_over_listener.h"

#include "base/format.h"
#include "base/interruption.h"
#include "base/process.h"
#include "services/suite/command_block.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <sys/socket.h>

namespace tolvane {
namespace {

constexpr int kStartTimeoutMs = SingleInstance::kStartTimeoutSeconds * 1000;

// Every argument costs a look at the disk and maybe a line of output, whatever its length.
constexpr size_t kMostLineArguments = 1 << 16;

// Served at once; the others wait in the socket's backlog.
constexpr size_t kMostPeers = 32;
// How often a connection is tried again while none can be taken for want of descriptors.
constexpr int kAcceptRetryMs = 100;
// What a line's buffer first holds; it doubles as the bytes come.
constexpr size_t kFirstReadChunk = 1 << 16;
// A handed-over line does not begin while this process has fewer descriptors left: its job would fail for want of
// one, and could not say why.
constexpr int kLeastFreeDescriptors = 64;

constexpr std::string_view kTooMuchText =
    "Tolvane is already running, but has been handed too many command lines at once (%d MB of them), so this one was "
    "refused and nothing was done. Try again in a moment.";
constexpr std::string_view kTooManyArgumentsText =
    "This command line holds %zu arguments, more than the %zu that a running Tolvane is handed at once, so nothing was "
    "done. Put the paths in a file and give it with -list.";

// Counting them takes one, which is then free again.
int CountFreeDescriptors()
{
    DIR* folder = opendir("/proc/self/fd");
    if (!folder)
        return 0;
    int open = 0;
    while (readdir(folder))
        ++open;
    closedir(folder);
    constexpr int kNotDescriptors = 3; // ".", ".." and the folder's own
    return GetOpenFileLimit() - (open - kNotDescriptors);
}

} // namespace

std::string DescribeShortOfDescriptors(int limit)
{
    return FormatString("Tolvane is already running, but it has too many files open to carry out this command line "
                        "(%s; ulimit -n allows it %d), so nothing was done.",
                        std::strerror(EMFILE), limit);
}

// Whatever it holds, it can be let go of for a launch to be taken in and refused.
Descriptor OpenReserveDescriptor()
{
    return Descriptor(open("/dev/null", O_RDONLY | O_CLOEXEC));
}

struct LaunchReply::State {
    enum class Stage { Waiting, Running, Finished, Ending, Answered, Dropped };

    // While the line runs, and while the program's end that it asked for waits, its launch's signal ends it.
    bool IsInterruptible() const { return stage == Stage::Running || (stage == Stage::Ending && takenBack != 0); }

    std::mutex lock;
    Stage stage = Stage::Waiting;
    std::optional<HandOverReply> reply;
    std::string holdReason;
    Deadline holdDeadline{kWaitForever};
    int interruption = 0;                // the launch's signal, once it has said so
    int takenBack = 0;                   // that signal, where it reached the line before its end
    std::shared_ptr<LSignalObject> wake; // the listener's
};

// The last copy that goes without answering tells the launch that the line was not carried out.
struct LaunchReply::Channel {
    explicit Channel(std::shared_ptr<State> shared) : state(std::move(shared)) {}
    ~Channel()
    {
        const std::scoped_lock lock(state->lock);
        if (!state->reply)
            state->reply = HandOverReply{.status = 1, .text = std::string(kInstanceEndedText)};
        if (state->IsInterruptible())
            EndHandedLineInterruption();
        state->stage = State::Stage::Answered;
        state->wake->Set();
    }
    std::shared_ptr<State> state;
};

LaunchReply::LaunchReply(std::shared_ptr<State> state, std::string folder)
    : m_channel(std::make_shared<Channel>(std::move(state))), m_folder(std::move(folder))
{}

bool LaunchReply::Begin() const
{
    if (!m_channel)
        return true;
    State& state = *m_channel->state;
    const std::scoped_lock lock(state.lock);
    if (state.stage != State::Stage::Waiting)
        return false;
    state.stage = State::Stage::Running;
    return true;
}

void LaunchReply::HoldFor(std::string reason) const
{
    if (!m_channel)
        return;
    State& state = *m_channel->state;
    const std::scoped_lock lock(state.lock);
    if (reason.empty()) {
        state.holdDeadline = Deadline(kWaitForever);
    } else if (state.holdReason.empty()) {
        state.holdDeadline = Deadline(kStartTimeoutMs);
        state.wake->Set();
    }
    state.holdReason = std::move(reason);
}

bool LaunchReply::Finish(bool carriedOut) const
{
    if (!m_channel)
        return false;
    State& state = *m_channel->state;
    const std::scoped_lock lock(state.lock);
    if (state.stage == State::Stage::Running) {
        EndHandedLineInterruption();
        state.stage = State::Stage::Finished;
        // A signal that came after the line's last job had done its work has ended nothing of it.
        if (carriedOut)
            state.takenBack = 0;
    }
    return state.takenBack != 0;
}

void LaunchReply::HoldEnd() const
{
    if (!m_channel)
        return;
    State& state = *m_channel->state;
    const std::scoped_lock lock(state.lock);
    if (state.stage != State::Stage::Finished)
        return;
    state.stage = State::Stage::Ending;
    // A signal that came as the line finished takes the end back all the same.
    if (state.interruption != 0) {
        state.takenBack = state.interruption;
        InterruptHandedLine(state.interruption);
    }
}

int LaunchReply::GetTakenBack() const
{
    if (!m_channel)
        return 0;
    State& state = *m_channel->state;
    const std::scoped_lock lock(state.lock);
    return state.takenBack;
}

void LaunchReply::Send(HandOverReply reply) const
{
    if (!m_channel)
        return;
    State& state = *m_channel->state;
    const std::scoped_lock lock(state.lock);
    if (!state.reply)
        state.reply = std::move(reply);
    if (state.IsInterruptible())
        EndHandedLineInterruption();
    state.stage = State::Stage::Answered;
    state.wake->Set();
}

void SingleInstance::Listener::Serve(LThread& thread)
{
    while (!thread.IsCancelled()) {
        LPollSet set;
        set.Add(*m_wake);
        const bool accepting = m_peers.size() < kMostPeers && m_acceptPause.HasPassed();
        if (accepting)
            set.Add(m_socket->GetDescriptor());
        Deadline next(kWaitForever);
        const auto sooner = [&](const Deadline& deadline) {
            if (deadline.RemainingMs() != kWaitForever &&
                (next.RemainingMs() == kWaitForever || deadline.RemainingMs() < next.RemainingMs()))
                next = deadline;
        };
        if (!m_acceptPause.HasPassed())
            sooner(m_acceptPause);
        for (const auto& peer : m_peers) {
            if (peer->phase == Phase::Answering) {
                set.Add(peer->socket.Get(), POLLOUT);
                sooner(peer->outDeadline);
            } else if (peer->phase != Phase::Waiting) {
                set.Add(peer->socket.Get(), POLLIN);
                sooner(peer->idle);
            } else {
                if (peer->marked)
                    set.Add(peer->socket.Get(), POLLIN);
                const std::scoped_lock lock(peer->state->lock);
                sooner(peer->state->holdDeadline);
            }
        }
        if (thread.WaitForPollSet(set, next.RemainingMs()) == WaitResult::Stopped)
            break;
        m_wake->Reset();

        if (accepting && set.IsReady(m_socket->GetDescriptor()))
            AcceptPeer();
        for (const auto& peer : m_peers) {
            if (peer->phase == Phase::Answering) {
                if (set.IsReady(peer->socket.Get()) || peer->outDeadline.HasPassed())
                    Write(*peer);
            } else if (peer->phase == Phase::Waiting) {
                if (peer->marked && set.IsReady(peer->socket.Get()))
                    ReadWhileWaiting(*peer);
                if (!peer->closed && peer->phase == Phase::Waiting)
                    CheckWaiting(*peer);
            } else if (set.IsReady(peer->socket.Get())) {
                Read(*peer);
            } else if (peer->idle.HasPassed()) {
                Close(*peer);
            }
        }
        std::erase_if(m_peers, [](const auto& peer) { return peer->closed; });
    }
    FinishAll();
}

// Where no descriptor is left, the one kept in reserve lets the peer in long enough to be told so.
void SingleInstance::Listener::AcceptPeer()
{
    if (!m_reserve)
        m_reserve = OpenReserveDescriptor();
    Descriptor socket = m_socket->Accept();
    bool shortOfDescriptors = false;
    if (!socket && (errno == EMFILE || errno == ENFILE)) {
        shortOfDescriptors = true;
        m_reserve = Descriptor();
        socket = m_socket->Accept();
    }
    if (!socket) {
        // Not even the reserve's number is below the limit: the launch finds that out for itself.
        if (shortOfDescriptors)
            m_acceptPause = Deadline(kAcceptRetryMs);
        if (!m_reserve)
            m_reserve = OpenReserveDescriptor();
        return;
    }
    std::unique_ptr<Peer> peer(new (std::nothrow) Peer);
    if (!peer || shortOfDescriptors) {
        // Whatever it sent stays unread: the answer is all that it gets.
        const std::string text = DescribeShortOfDescriptors(GetOpenFileLimit());
        const LByteBuffer reply = EncodeReply({.status = 1, .text = text});
        (void)send(socket.Get(), reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        socket = Descriptor();
        if (!m_reserve)
            m_reserve = OpenReserveDescriptor();
        return;
    }
    peer->socket = std::move(socket);
    if (!Charge(*peer, kCommandBlockSize) || !peer->bytes.Reserve(kCommandBlockSize)) {
        Answer(*peer, {.status = 1, .text = FormatString(kTooMuchText, int(kMostPendingBytes >> 20))});
        peer->closeAfterOut = true;
    }
    m_peers.push_back(std::move(peer));
}

void SingleInstance::Listener::Read(Peer& peer)
{
    const size_t wanted = peer.phase == Phase::Block    ? kCommandBlockSize
                          : peer.phase == Phase::Length ? sizeof peer.length
                                                        : peer.length;
    size_t room = wanted - peer.bytes.Size();
    if (peer.phase == Phase::Line) {
        // The buffer grows only as the bytes come, each time by as much as it holds, within the budget.
        if (peer.bytes.Size() == peer.bytes.Capacity()) {
            const size_t capacity =
                std::min<size_t>(peer.length, std::max<size_t>(kFirstReadChunk, 2 * peer.bytes.Capacity()));
            if (!Charge(peer, capacity - peer.bytes.Capacity()) || !peer.bytes.Reserve(capacity)) {
                Answer(peer, {.status = 1, .text = FormatString(kTooMuchText, int(kMostPendingBytes >> 20))});
                peer.closeAfterOut = true;
                return;
            }
        }
        room = std::min(room, peer.bytes.Capacity() - peer.bytes.Size());
    }
    const ssize_t count = recv(peer.socket.Get(), peer.bytes.End(), room, 0);
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (count <= 0)
        return Close(peer);
    peer.bytes.Grow(size_t(count));
    if (peer.bytes.Size() < wanted)
        return;

    switch (peer.phase) {
    case Phase::Block:
        if (HasFullLineMark(peer.bytes.Bytes())) {
            peer.marked = true;
            peer.phase = Phase::Length;
            peer.bytes.Clear();
        } else {
            HandedLine line;
            try {
                line.arguments = DecodeCommandBlock(peer.bytes.Bytes());
            } catch (const std::bad_alloc&) {
                return Close(peer);
            }
            TakeLine(peer, std::move(line));
        }
        break;
    case Phase::Length:
        std::memcpy(&peer.length, peer.bytes.Bytes().data(), sizeof peer.length);
        if (peer.length > kMostLineBytes || peer.length == 0)
            return Close(peer);
        peer.phase = Phase::Line;
        peer.bytes = GrowingBuffer();
        break;
    case Phase::Line:
        if (std::optional<HandedLine> line = DecodeFullLine(peer.bytes.Bytes())) {
            peer.bytes = GrowingBuffer(); // the line's arguments hold it now, within what was charged for it
            TakeLine(peer, std::move(*line));
        } else {
            Close(peer);
        }
        break;
    default:
        break;
    }
}

void SingleInstance::Listener::TakeLine(Peer& peer, HandedLine line)
{
    if (peer.marked)
        Queue(peer, BytesOf(std::span(&kLineTaken, 1)));
    peer.phase = Phase::Waiting;
    // A block without arguments is no launch of ours.
    if (line.arguments.empty())
        return Close(peer);
    if (line.arguments.size() > kMostLineArguments) {
        return Answer(peer,
                      {.status = 1,
                       .text = FormatString(kTooManyArgumentsText, line.arguments.size() - 1, kMostLineArguments - 1)});
    }
    if (CountFreeDescriptors() < kLeastFreeDescriptors)
        return Answer(peer, {.status = 1, .text = DescribeShortOfDescriptors(GetOpenFileLimit())});
    if (std::optional<HandOverReply> reply = m_owner.ScreenLine(std::span(line.arguments).subspan(1)))
        return Answer(peer, *reply);

    try {
        auto state = std::make_shared<LaunchReply::State>();
        state->wake = m_wake;
        peer.state = state;
        m_owner.Deliver(LStringList(std::make_move_iterator(line.arguments.begin() + 1),
                                    std::make_move_iterator(line.arguments.end())),
                        LaunchReply(std::move(state), std::move(line.folder)));
    } catch (const std::bad_alloc&) {
        peer.state.reset();
        Answer(peer, {.status = 1, .text = FormatString(kTooMuchText, int(kMostPendingBytes >> 20))});
    }
}

// A launch of this version says when it was interrupted; one that hangs up is gone.
void SingleInstance::Listener::ReadWhileWaiting(Peer& peer)
{
    int32_t message[2] = {};
    const ssize_t count = recv(peer.socket.Get(), message, sizeof message, MSG_PEEK);
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (count <= 0) {
        TakeBack(peer, SIGHUP);
        return Close(peer);
    }
    if (size_t(count) < sizeof message)
        return;
    (void)recv(peer.socket.Get(), message, sizeof message, 0);
    if (uint32_t(message[0]) == kLaunchInterrupted && message[1] > 0 && message[1] < NSIG)
        TakeBack(peer, message[1]);
    else
        Close(peer);
}

// A line that has not begun never does; one that runs ends as if this process had been interrupted.
void SingleInstance::Listener::TakeBack(Peer& peer, int signal)
{
    LaunchReply::State& state = *peer.state;
    const std::scoped_lock lock(state.lock);
    state.interruption = signal;
    if (state.stage == LaunchReply::State::Stage::Waiting) {
        state.stage = LaunchReply::State::Stage::Dropped;
        state.takenBack = signal;
        state.reply = HandOverReply{
            .status = 1,
            .text = FormatString("Tolvane did not carry out this command line: %s ended its launch first, so "
                                 "nothing was done.",
                                 NameSignal(signal))};
        m_wake->Set();
    } else if (state.stage == LaunchReply::State::Stage::Running || state.stage == LaunchReply::State::Stage::Ending) {
        state.takenBack = signal;
        InterruptHandedLine(signal);
    }
}

void SingleInstance::Listener::CheckWaiting(Peer& peer)
{
    std::optional<HandOverReply> reply;
    {
        LaunchReply::State& state = *peer.state;
        const std::scoped_lock lock(state.lock);
        if (state.stage == LaunchReply::State::Stage::Waiting && !state.holdReason.empty() &&
            state.holdDeadline.HasPassed()) {
            state.stage = LaunchReply::State::Stage::Dropped;
            state.reply = HandOverReply{
                .status = 1,
                .text = FormatString("Tolvane could not begin this command line within %d seconds, because %s, so "
                                     "nothing was done.",
                                     kStartTimeoutSeconds, state.holdReason)};
        }
        if (state.stage == LaunchReply::State::Stage::Answered || state.stage == LaunchReply::State::Stage::Dropped) {
            reply = state.reply;
            reply->takenBack = state.takenBack != 0;
        }
    }
    if (reply)
        Answer(peer, *reply);
}

void SingleInstance::Listener::Answer(Peer& peer, const HandOverReply& reply)
{
    try {
        const LByteBuffer bytes = EncodeReply(reply);
        Queue(peer, bytes);
    } catch (const std::bad_alloc&) {
        return Close(peer);
    }
    peer.phase = Phase::Answering;
    peer.closeAfterOut = true;
    peer.outDeadline = Deadline(kReplyTimeoutMs);
    Write(peer);
}

void SingleInstance::Listener::Queue(Peer& peer, ByteSpan bytes)
{
    peer.out.insert(peer.out.end(), bytes.begin(), bytes.end());
    if (peer.phase != Phase::Answering)
        Write(peer);
}

void SingleInstance::Listener::Write(Peer& peer)
{
    while (peer.sent < peer.out.size()) {
        const ssize_t count =
            send(peer.socket.Get(), peer.out.data() + peer.sent, peer.out.size() - peer.sent, MSG_NOSIGNAL);
        if (count > 0) {
            peer.sent += size_t(count);
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EINTR) && !peer.outDeadline.HasPassed())
            return; // an answer waits for POLLOUT; the taken mark is a few bytes, which the socket always takes
        return Close(peer);
    }
    peer.out.clear();
    peer.sent = 0;
    if (peer.closeAfterOut && peer.phase == Phase::Answering)
        Close(peer);
}

bool SingleInstance::Listener::Charge(Peer& peer, size_t bytes)
{
    if (m_charged + bytes > kMostPendingBytes)
        return false;
    m_charged += bytes;
    peer.charged += bytes;
    return true;
}

void SingleInstance::Listener::Close(Peer& peer)
{
    if (peer.closed)
        return;
    peer.closed = true;
    peer.socket = Descriptor();
    m_charged -= peer.charged;
    peer.charged = 0;
    peer.bytes = GrowingBuffer();
}

// The lines that have not been answered are, for a moment: the launches are waiting for them.
void SingleInstance::Listener::FinishAll()
{
    for (const auto& peer : m_peers) {
        if (peer->closed || peer->phase == Phase::Answering)
            continue;
        std::optional<HandOverReply> reply;
        if (peer->state) {
            const std::scoped_lock lock(peer->state->lock);
            reply = peer->state->reply;
        }
        Answer(*peer, reply.value_or(HandOverReply{.status = 1, .text = std::string(kInstanceEndedText)}));
    }
    const Deadline deadline(kReplyTimeoutMs);
    for (const auto& peer : m_peers) {
        while (!peer->closed && peer->phase == Phase::Answering && !deadline.HasPassed()) {
            LPollSet(peer->socket.Get(), POLLOUT).Wait(deadline.RemainingMs());
            Write(*peer);
        }
    }
    m_peers.clear();
}

} // namespace tolvane
