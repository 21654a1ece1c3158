#include "app/startup/single_instance.h"

#include "app/startup/hand_over_wire.h"
#include "base/interruption.h"
#include "base/path.h"
#include "base/process.h"
#include "base/product.h"
#include "services/suite/command_block.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <sys/socket.h>
#include <unistd.h>

namespace tolvane {
namespace {

constexpr int kTakeTimeoutMs = SingleInstance::kTakeTimeoutSeconds * 1000;
constexpr int kStartTimeoutMs = SingleInstance::kStartTimeoutSeconds * 1000;
// A peer that has not sent its whole line by then is dropped, so that idle ones do not hold the few connections
// that are served at once.
constexpr int kIdleTimeoutMs = 5000;
constexpr int kClaimRetryMs = 20;
// How often a launch looks whether the instance has read what it sent, and whether it could take the connection at
// all.
constexpr int kReadCheckMs = 5;
constexpr int kPeerLookMs = 500;
// After its launch was interrupted, the line's job is given this long to end and answer; the interruption's own
// backstop ends the launch a little later in any case.
constexpr int kInterruptedReplyMs = 25'000;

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

constexpr std::string_view kEndedText = "Tolvane ended before it carried out this command line.";
constexpr std::string_view kTooMuchText =
    "Tolvane is already running, but has been handed too many command lines at once (%d MB of them), so this one was "
    "refused and nothing was done. Try again in a moment.";
constexpr std::string_view kTooManyArgumentsText =
    "This command line holds %zu arguments, more than the %zu that a running Tolvane is handed at once, so nothing was "
    "done. Put the paths in a file and give it with -list.";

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

// Bytes whose allocation may fail without ending the process: the peer that wanted them is refused instead.
class GrowingBuffer {
public:
    GrowingBuffer() = default;
    GrowingBuffer(GrowingBuffer&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
          m_capacity(std::exchange(other.m_capacity, 0))
    {}
    GrowingBuffer& operator=(GrowingBuffer&& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        return *this;
    }
    ~GrowingBuffer() { std::free(m_data); }

    bool Reserve(size_t capacity)
    {
        if (capacity <= m_capacity)
            return true;
        auto* data = static_cast<uint8_t*>(std::realloc(m_data, capacity));
        if (!data)
            return false;
        m_data = data;
        m_capacity = capacity;
        return true;
    }
    void Clear() { m_size = 0; }
    void Grow(size_t count) { m_size += count; }

    size_t Size() const { return m_size; }
    size_t Capacity() const { return m_capacity; }
    uint8_t* End() { return m_data + m_size; }
    ByteSpan Bytes() const { return {m_data, m_size}; }

private:
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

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

} // namespace

struct LaunchReply::State {
    enum class Stage { Waiting, Running, Finished, Answered, Dropped };

    std::mutex lock;
    Stage stage = Stage::Waiting;
    std::optional<HandOverReply> reply;
    std::string holdReason;
    Deadline holdDeadline{kWaitForever};
    int interruption = 0;                // the launch's signal, once it has said so
    std::shared_ptr<LSignalObject> wake; // the listener's
};

// The last copy that goes without answering tells the launch that the line was not carried out.
struct LaunchReply::Channel {
    explicit Channel(std::shared_ptr<State> shared) : state(std::move(shared)) {}
    ~Channel()
    {
        const std::scoped_lock lock(state->lock);
        if (!state->reply)
            state->reply = HandOverReply{.status = 1, .text = std::string(kEndedText)};
        if (state->stage == State::Stage::Running)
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

void LaunchReply::Finish() const
{
    if (!m_channel)
        return;
    State& state = *m_channel->state;
    const std::scoped_lock lock(state.lock);
    if (state.stage == State::Stage::Running) {
        EndHandedLineInterruption();
        state.stage = State::Stage::Finished;
    }
}

void LaunchReply::Send(HandOverReply reply) const
{
    if (!m_channel)
        return;
    State& state = *m_channel->state;
    const std::scoped_lock lock(state.lock);
    if (!state.reply)
        state.reply = std::move(reply);
    if (state.stage == State::Stage::Running)
        EndHandedLineInterruption();
    state.stage = State::Stage::Answered;
    state.wake->Set();
}

// One thread reads every connection as its bytes come, so that neither slow nor idle peers hold threads, stacks or
// memory of ours; whatever they announce is only held once it has come, and only within one budget for all.
class SingleInstance::Listener {
public:
    Listener(SingleInstance& owner, std::unique_ptr<LPipeSocket> socket, Descriptor reserve)
        : m_owner(owner), m_socket(std::move(socket)), m_reserve(std::move(reserve))
    {
        m_thread.Start([this](LThread& thread) { Serve(thread); });
    }
    ~Listener() { m_thread.Stop(); }

private:
    enum class Phase { Block, Length, Line, Waiting, Answering };

    struct Peer {
        Descriptor socket;
        Phase phase = Phase::Block;
        Deadline idle{kIdleTimeoutMs};
        GrowingBuffer bytes;
        uint32_t length = 0;
        bool marked = false; // a sender of this version, which waits for the answer and may take the line back
        size_t charged = 0;
        std::shared_ptr<LaunchReply::State> state;
        LByteBuffer out;
        size_t sent = 0;
        Deadline outDeadline{kWaitForever};
        bool closeAfterOut = false;
        bool closed = false;
    };

    void Serve(LThread& thread);
    void AcceptPeer();
    void Read(Peer& peer);
    void ReadLine(Peer& peer, size_t got);
    void TakeLine(Peer& peer, HandedLine line);
    void ReadWhileWaiting(Peer& peer);
    void TakeBack(Peer& peer, int signal);
    void CheckWaiting(Peer& peer);
    void Answer(Peer& peer, const HandOverReply& reply);
    void Queue(Peer& peer, ByteSpan bytes);
    void Write(Peer& peer);
    bool Charge(Peer& peer, size_t bytes);
    void Close(Peer& peer);
    void FinishAll();

    SingleInstance& m_owner;
    const std::unique_ptr<LPipeSocket> m_socket;
    // For the moment when no other descriptor is left, so that a launch can still be told so. It holds the lowest
    // number that it could have: the kernel gives none at or above the limit.
    Descriptor m_reserve;
    // While no connection can be taken, the one that waits would wake this thread at once.
    Deadline m_acceptPause{0};
    std::vector<std::unique_ptr<Peer>> m_peers;
    size_t m_charged = 0;
    const std::shared_ptr<LSignalObject> m_wake = std::make_shared<LSignalObject>();
    LThread m_thread{"PIPE"};
};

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
        state.reply = HandOverReply{
            .status = 1,
            .text = FormatString("Tolvane did not carry out this command line: %s ended its launch first, so "
                                 "nothing was done.",
                                 NameSignal(signal))};
        m_wake->Set();
    } else if (state.stage == LaunchReply::State::Stage::Running) {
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
        if (state.stage == LaunchReply::State::Stage::Answered || state.stage == LaunchReply::State::Stage::Dropped)
            reply = state.reply;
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
        Answer(*peer, reply.value_or(HandOverReply{.status = 1, .text = std::string(kEndedText)}));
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

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance()
{
    StopListening();
}

void SingleInstance::StopListening()
{
    m_listener.reset();
}

void SingleInstance::Deliver(LStringList arguments, LaunchReply reply)
{
    m_channel.Post([this, arguments = std::move(arguments), answer = std::move(reply)] {
        m_waiting.push_back({arguments, answer});
        DeliverWaiting();
    });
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

std::optional<HandOverReply> SingleInstance::ScreenLine(std::span<const std::string> arguments)
{
    const std::scoped_lock lock(m_screenLock);
    return m_screen ? m_screen(arguments) : std::nullopt;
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
