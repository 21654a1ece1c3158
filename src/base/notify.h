// Channels from worker threads to an object on the main thread. Notifications arrive in posting order; those still on
// their way when the receiver is destroyed are dropped. Stop the workers before the receiver goes.
#pragma once

#include "base/bytes.h"

#include <atomic>
#include <functional>
#include <memory>

namespace tolvane {

// Carries any call, and with it typed data.
class MainThreadChannel {
public:
    MainThreadChannel() = default;
    MainThreadChannel(const MainThreadChannel&) = delete;
    MainThreadChannel& operator=(const MainThreadChannel&) = delete;
    ~MainThreadChannel() { Close(); }

    void Post(std::function<void()> call) const;

    // Nothing is delivered from now on.
    void Close() { *m_open = false; }
    bool IsOpen() const { return *m_open; }

private:
    const std::shared_ptr<std::atomic<bool>> m_open = std::make_shared<std::atomic<bool>>(true);
};

class LQueuedNotifyDataHandler {
public:
    virtual ~LQueuedNotifyDataHandler() = default;

    // Copies the bytes.
    void PostNotifyData(int code, ByteSpan data);
    void PostNotify(int code) { PostNotifyData(code, {}); }
    void DestroyNotify() { m_channel.Close(); }

protected:
    virtual void EvNotify(int code, ByteSpan data) = 0;

private:
    MainThreadChannel m_channel;
};

class LThreadQueuedNotify {
public:
    virtual ~LThreadQueuedNotify() = default;

    // On the main thread EvNotify runs at once.
    void Notify();
    void DestroyNotify() { m_channel.Close(); }

protected:
    virtual void EvNotify() = 0;

private:
    MainThreadChannel m_channel;
};

} // namespace tolvane
