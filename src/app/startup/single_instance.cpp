/*
 * Brings the lines of later launches to the receiver on the main thread. Deliver posts each line
 * there to join m_waiting, which is emptied once a receiver is set, so early lines wait their
 * turn. The screen is called on the listener's thread and therefore has a lock.
 */
#include "app/startup/single_instance.h"

#include "app/startup/hand_over_listener.h"

namespace tolvane {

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
        // Taken off the list before the call: a receiver that runs a nested message loop can bring
        // control back here, and must not meet the same line again.
        m_waiting.pop_front();
        m_receiver(waiting.arguments, std::move(waiting.reply));
    }
}

} // namespace tolvane
