// Runs an encoder on a thread of its own, so that the next pictures are decoded and scaled meanwhile.
#pragma once

#include "base/memory_shortage.h"
#include "base/thread.h"
#include "video/output/stages.h"

#include <condition_variable>
#include <deque>

namespace tolvane {

// Packets come a fixed number of frames late, so the file does not depend on how the threads happen to run. A frame is
// given once the encoder's thread has taken it, so no frame waits beside another. Where the encoder's thread runs out
// of memory, ReceivePacket() throws std::bad_alloc as the caller's own allocation would.
class BackgroundVideoEncoder final : public LVideoEncoder {
public:
    // The encoder is open.
    explicit BackgroundVideoEncoder(std::unique_ptr<LVideoEncoder> encoder);
    ~BackgroundVideoEncoder() override;

    bool EncodeFrame(LVideoFrame& frame) override;
    bool Flush() override;
    bool ReceivePacket(LMediaPacket& packet) override;
    bool IsFailed() const override { return m_failed; }
    ByteSpan GetConfig() const override { return m_config; }

private:
    struct Output {
        std::deque<LMediaPacket> packets;
        bool failed = false;
    };

    void Submit(LVideoFrame frame);
    void Work();
    void EncodeInputs();
    Output Encode(LVideoFrame& frame);

    std::unique_ptr<LVideoEncoder> m_encoder;
    LByteBuffer m_config;

    // The caller's.
    std::deque<LMediaPacket> m_ready;
    size_t m_outstanding = 0; // inputs whose output has not been taken
    bool m_flushed = false;
    bool m_failed = false;

    std::mutex m_mutex;               // over the following three
    std::deque<LVideoFrame> m_inputs; // one without an image ends the stream
    std::deque<Output> m_outputs;     // one for each input
    bool m_stopping = false;
    std::condition_variable m_changed;
    MemoryShortage m_shortage;

    LThread m_thread{"Video encoder"};
};

} // namespace tolvane
