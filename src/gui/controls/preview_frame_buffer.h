// Hands the newest frame of a decoding thread to the main thread, without copying it.
#pragma once

#include "base/notify.h"
#include "image/buffer/image_buffer.h"

#include <mutex>

namespace tolvane {

// The owner's EvNotify runs on the main thread after a frame has been put.
class PreviewFrameBuffer : public LThreadQueuedNotify {
public:
    // Until then frames are dropped.
    void Enable() { m_enabled = true; }
    // For good: not even the notifications that are on their way arrive.
    void Disable();
    bool IsFrameBufferEnabled() const { return m_enabled; }

    // Any thread. A packed RGB frame is exchanged for an older one, to be filled again; others are converted.
    void PutFrame(LImageBuffer& frame);

protected:
    // Makes the newest frame the current one. False when none has come since the last call.
    bool TakeFrame();
    const LImageBuffer& GetCurrentFrame() const { return m_current; }

private:
    std::atomic<bool> m_enabled = false;
    std::mutex m_mutex;
    LImageBuffer m_shared; // under the mutex, like the flag
    bool m_hasNewFrame = false;
    LImageBuffer m_current;
};

} // namespace tolvane
