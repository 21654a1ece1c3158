/*
 * Forwards notifications to the main loop's queue, each with a flag that is checked on the main
 * thread just before delivery.
 */
#include "base/notify.h"

#include "base/main_loop.h"
#include "base/thread.h"

namespace tolvane {

void MainThreadChannel::Post(std::function<void()> call) const
{
    // Captures the shared flag rather than the channel, which may be destroyed before the call
    // runs.
    PostToMainThread([open = m_open, call = std::move(call)] {
        if (*open)
            call();
    });
}

void LQueuedNotifyDataHandler::PostNotifyData(int code, ByteSpan data)
{
    m_channel.Post([this, code, copy = LByteBuffer(data.begin(), data.end())] { EvNotify(code, copy); });
}

void LThreadQueuedNotify::Notify()
{
    if (!IsMainThread())
        m_channel.Post([this] { EvNotify(); });
    else if (m_channel.IsOpen())
        EvNotify();
}

} // namespace tolvane
