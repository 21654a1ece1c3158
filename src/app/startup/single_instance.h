// One instance runs for each user. A later one hands its command line to the first and ends.
#pragma once

#include "base/local_socket.h"
#include "base/notify.h"
#include "base/text.h"

#include <optional>

namespace tolvane {

class SingleInstance {
public:
    enum class Outcome {
        First,      // this process goes on, and listens for later ones
        HandedOver, // the running instance has the arguments
        DoesNotFit, // an argument is too long for the running instance, or there are too many
        NotTaken,   // the running instance does not read
    };

    using Receiver = std::function<void(const LStringList& arguments)>;

    // Paths among the arguments must be absolute: the running instance has a current folder of its own.
    Outcome Claim(const LStringList& arguments);

    // Called on the main thread, with the arguments after the program's name. Those that came before follow now.
    void SetReceiver(Receiver receiver);

    void StopListening() { m_listener.reset(); }

private:
    void Receive(LTaskContext& task, int socket);
    void DeliverWaiting();

    Receiver m_receiver;
    std::list<LStringList> m_waiting;
    MainThreadChannel m_channel;
    std::optional<LPipeListener> m_listener;
};

} // namespace tolvane
