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

// Listens from its construction to its destruction.
class LPipeListener {
public:
    // Called on a thread of its own for each connection; the task is cancelled when the listener goes.
    using Handler = std::function<void(LTaskContext& task, int socket)>;

    LPipeListener(std::string_view name, Handler handler);
    ~LPipeListener();

    // False when the socket could not be made, or another process listens under the name.
    bool IsListening() const { return bool(m_socket); }
    // Another process holds the name: it listens, or is just starting or ending.
    bool IsNameTaken() const { return m_nameTaken; }

private:
    bool Listen();
    void AcceptConnections(LThread& thread);

    std::string m_path;
    Handler m_handler;
    Descriptor m_claim;
    Descriptor m_socket;
    bool m_nameTaken = false;
    LDetachedThreads m_connections;
    LThread m_thread{"PIPE"};
};

} // namespace tolvane
