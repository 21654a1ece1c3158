// Named local sockets, over which a program talks to its running instance. Both ends must belong to the same user.
#pragma once

#include "base/thread.h"

namespace tolvane {

std::string GetPipePath(std::string_view name);

// A socket that does not block; empty when nobody listens.
Descriptor ConnectPipe(std::string_view name);

// Whole transfers over such a socket. They fail when the peer hangs up or the time runs out.
TaskResult SendAll(LTaskContext& task, int socket, ByteSpan bytes, int timeoutMs);
TaskResult ReceiveAll(LTaskContext& task, int socket, MutableByteSpan buffer, int timeoutMs);

// Bytes sent over the socket that the peer has not read yet.
size_t GetUnreadBytes(int socket);

// The process at the other end: for a connected socket, the one that listens. 0 when it cannot be told.
int GetPeerProcessId(int socket);

// The listening end alone, for a caller that serves its connections itself. Listens from its construction to its
// destruction.
class LPipeSocket {
public:
    explicit LPipeSocket(std::string_view name);
    ~LPipeSocket();
    LPipeSocket(const LPipeSocket&) = delete;
    LPipeSocket& operator=(const LPipeSocket&) = delete;

    // False when the socket could not be made, or another process listens under the name.
    bool IsListening() const { return bool(m_socket); }
    // Another process holds the name: it listens, or is just starting or ending.
    bool IsNameTaken() const { return m_nameTaken; }
    // Why the socket could not be made, when the name was free: an errno value.
    int GetFailure() const { return m_failure; }
    const std::string& GetPath() const { return m_path; }

    // Readable while a connection waits.
    int GetDescriptor() const { return m_socket.Get(); }

    // A connection of the same user that does not block; empty, with errno set, when none could be taken.
    Descriptor Accept();

private:
    bool Listen();

    std::string m_path;
    Descriptor m_claim;
    Descriptor m_socket;
    bool m_nameTaken = false;
    int m_failure = 0;
};

// Listens from its construction to its destruction, and serves each connection on a thread of its own.
class LPipeListener {
public:
    // Called on a thread of its own for each connection; the task is cancelled when the listener goes.
    using Handler = std::function<void(LTaskContext& task, int socket)>;

    LPipeListener(std::string_view name, Handler handler);
    ~LPipeListener();

    bool IsListening() const { return m_socket.IsListening(); }
    bool IsNameTaken() const { return m_socket.IsNameTaken(); }

private:
    void AcceptConnections(LThread& thread);

    LPipeSocket m_socket;
    Handler m_handler;
    LDetachedThreads m_connections;
    LThread m_thread{"PIPE"};
};

} // namespace tolvane
