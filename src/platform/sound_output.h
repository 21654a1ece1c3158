// One stream of sound to the user's default output.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace tolvane {

// It starts out paused. Its calls may come from any thread, but not from inside the render function.
class SoundOutput {
public:
    static constexpr int kMaxSampleRate = 384000;
    static constexpr int kMaxChannels = 8;

    // Fills the buffer with interleaved frames as far as it can, and returns how many. Calls come from any thread, but
    // one at a time. When it runs dry the output waits: nothing is skipped, and nothing is played twice.
    using Render = std::function<size_t(std::span<int32_t> buffer)>;

    // Through the PulseAudio protocol, which PipeWire speaks too. Without a server, the output is silent but keeps
    // time. Null when the server refuses the stream.
    static std::unique_ptr<SoundOutput> Open(int sampleRate, int channels, Render render);

    virtual ~SoundOutput() = default;

    virtual void SetPaused(bool paused) = 0;

    // Says that the render function has something again.
    virtual void Wake() = 0;

    // Drops what was rendered and has not been heard.
    virtual void Flush() = 0;

    // The frames heard since the stream was opened or flushed. It never goes back.
    virtual int64_t PlayedFrames() = 0;

    // For after the last frame was rendered. It does not wait: ask until it is true, when all has been heard.
    virtual bool Drain() = 0;

    // True once the server or the device has gone.
    virtual bool HasFailed() = 0;
};

std::unique_ptr<SoundOutput> OpenSilentSoundOutput(int sampleRate, int channels, SoundOutput::Render render);

} // namespace tolvane
