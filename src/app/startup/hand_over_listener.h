// The running instance's side of the hand-over: one thread takes the connections of later launches, reads their
// lines, passes them on, and sends each launch its answer.
#pragma once

#include "app/startup/hand_over_wire.h"
#include "app/startup/single_instance.h"

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace tolvane {

// A peer that has not sent its whole line by then is dropped, so that idle ones do not hold the few connections
// that are served at once.
constexpr int kIdleTimeoutMs = 5000;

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

// The refusal of an instance that has too few descriptors left; a launch gives it for one that has none at all.
std::string DescribeShortOfDescriptors(int limit);

// Whatever it holds, it can be let go of for a launch to be taken in and refused.
Descriptor OpenReserveDescriptor();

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

} // namespace tolvane
