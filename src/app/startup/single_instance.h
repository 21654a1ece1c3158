// One instance runs for each user. A later one hands its command line to the first, waits for the outcome of that
// line and ends with it.
#pragma once

#include "base/local_socket.h"
#include "base/notify.h"
#include "base/text.h"

#include <mutex>
#include <optional>

namespace tolvane {

// What the running instance answers once it has carried out a handed-over line, or refused it. After the command
// block it sends a 32-bit status, 32 bits of flags and the text's length, in the host's byte order, then the text.
// Older senders close the connection without reading it.
struct HandOverReply {
    int status = 0;
    std::string text;  // lines for the sender's standard error
    bool seen = false; // the running instance has shown the text to its user itself
};

// The answer to one handed-over line; the sender waits for it. An empty one (for the process's own line) and one
// that is dropped without answering leave the sender as an older instance would.
class LaunchReply {
public:
    LaunchReply() = default;

    explicit operator bool() const { return m_channel != nullptr; }

    // The first call counts.
    void Send(HandOverReply reply) const;

private:
    friend class SingleInstance;
    struct State;
    struct Channel;
    explicit LaunchReply(std::shared_ptr<State> state);

    std::shared_ptr<Channel> m_channel;
};

class SingleInstance {
public:
    enum class Outcome {
        First,      // this process goes on, and listens for later ones
        HandedOver, // the running instance has the arguments
        DoesNotFit, // an argument is too long for the running instance, or there are too many
        NotTaken,   // the running instance does not read
    };

    using Receiver = std::function<void(const LStringList& arguments, LaunchReply reply)>;
    // Called on the listener's thread as soon as a line is in: an answer refuses the line at once.
    using Screen = std::function<std::optional<HandOverReply>()>;

    // Paths among the arguments must be absolute: the running instance has a current folder of its own. After a
    // hand-over, waits for the running instance to answer.
    Outcome Claim(const LStringList& arguments);

    // What the running instance answered; nothing from one that does not answer.
    const std::optional<HandOverReply>& GetReply() const { return m_reply; }

    // Called on the main thread, with the arguments after the program's name. Those that came before follow now.
    void SetReceiver(Receiver receiver, Screen screen = {});

    void StopListening() { m_listener.reset(); }

private:
    struct Waiting {
        LStringList arguments;
        LaunchReply reply;
    };

    void Receive(LTaskContext& task, int socket);
    std::optional<HandOverReply> ScreenLine();
    void DeliverWaiting();

    Receiver m_receiver;
    std::mutex m_screenLock;
    Screen m_screen;
    std::list<Waiting> m_waiting;
    MainThreadChannel m_channel;
    std::optional<LPipeListener> m_listener;
    std::optional<HandOverReply> m_reply;
};

} // namespace tolvane
