/*
 * Plays rendered frames through a PulseAudio server, or hands over to the silent output when no
 * server answers. Open connects first and then creates a stream that starts paused. From then on
 * the library's thread asks for frames through Feed, which pulls them from the render callback and
 * passes them to the server. The caller's methods take the same loop lock as that thread, which
 * protects the stream and the frame counts.
 */
#include "base/c_handle.h"
#include "base/product.h"
#include "platform/sound_output.h"

#include <algorithm>
#include <pulse/pulseaudio.h>
#include <string>
#include <vector>

namespace tolvane {
namespace {

constexpr pa_usec_t kLatency = 200 * PA_USEC_PER_MSEC;
constexpr size_t kBufferFrames = 4096;
constexpr uint32_t kServerChooses = UINT32_MAX;

using Operation = CHandle<pa_operation, pa_operation_unref>;

// The library's thread holds this lock whenever it calls us back.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : m_loop(loop) { pa_threaded_mainloop_lock(loop); }
    ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

// Serves as the state callback of both the context and the stream. It wakes the thread waiting in
// ConnectToServer or OpenStream, which then looks at the new state itself.
template <class Object>
void WakeWaiter(Object*, void* loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

class PulseOutput final : public SoundOutput {
public:
    PulseOutput(int sampleRate, int channels, Render render)
        : m_format{PA_SAMPLE_S32NE, static_cast<uint32_t>(sampleRate), static_cast<uint8_t>(channels)},
          m_render(std::move(render)), m_buffer(kBufferFrames * channels)
    {}

    ~PulseOutput() override
    {
        // The thread has to stop first, and without the lock held, or stopping would deadlock.
        // After that no callback can run, so disconnecting needs no lock.
        if (m_loop)
            pa_threaded_mainloop_stop(Loop());
        if (m_context)
            pa_context_disconnect(m_context.get());
    }

    bool ConnectToServer()
    {
        if (!m_loop || pa_threaded_mainloop_start(Loop()) < 0)
            return false;
        const LoopLock lock(Loop());
        m_context.reset(pa_context_new(pa_threaded_mainloop_get_api(Loop()), std::string(kProductName).c_str()));
        pa_context* context = m_context.get();
        if (!context)
            return false;
        pa_context_set_state_callback(context, WakeWaiter, Loop());
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return false;
        // Waiting gives up the lock while it sleeps, so the library's thread can deliver the state
        // change. A failed or terminated context is no longer "good" and ends the loop too.
        while (PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) && pa_context_get_state(context) != PA_CONTEXT_READY)
            pa_threaded_mainloop_wait(Loop());
        return pa_context_get_state(context) == PA_CONTEXT_READY;
    }

    bool OpenStream()
    {
        const LoopLock lock(Loop());
        pa_channel_map speakers;
        pa_channel_map_init_extend(&speakers, m_format.channels, PA_CHANNEL_MAP_WAVEEX);
        m_stream.reset(pa_stream_new(m_context.get(), "Preview", &m_format, &speakers));
        if (!m_stream)
            return false;
        pa_stream_set_state_callback(Stream(), WakeWaiter, Loop());
        pa_stream_set_write_callback(
            Stream(), [](pa_stream*, size_t, void* self) { static_cast<PulseOutput*>(self)->Feed(); }, this);

        // With no pre-buffering at all the server would run on through a gap, and skip the frames that come late.
        const pa_buffer_attr buffering = {.maxlength = kServerChooses,
                                          .tlength = static_cast<uint32_t>(pa_usec_to_bytes(kLatency, &m_format)),
                                          .prebuf = static_cast<uint32_t>(pa_frame_size(&m_format)),
                                          .minreq = kServerChooses,
                                          .fragsize = kServerChooses};
        // Starting corked matches m_paused, which begins as true. The two timing flags keep a
        // latency estimate at hand for UpdatePlayed.
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY |
                                                          PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
        if (pa_stream_connect_playback(Stream(), nullptr, &buffering, flags, nullptr, nullptr) < 0)
            return false;
        while (pa_stream_get_state(Stream()) == PA_STREAM_CREATING)
            pa_threaded_mainloop_wait(Loop());
        return IsReady();
    }

    void SetPaused(bool paused) override
    {
        const LoopLock lock(Loop());
        // Comes before m_paused changes, so that a pause still records the last position;
        // afterwards the estimate is ignored.
        UpdatePlayed();
        m_paused = paused;
        const Operation unwatched(pa_stream_cork(Stream(), paused, nullptr, nullptr));
    }

    void Wake() override
    {
        const LoopLock lock(Loop());
        // A render without frames ends Feed, so the caller wakes the output once there are more.
        // The render callback then runs on the caller's thread.
        Feed();
    }

    void Flush() override
    {
        const LoopLock lock(Loop());
        const Operation unwatched(pa_stream_flush(Stream(), nullptr, nullptr));
        // A drain begun before the flush says nothing about later frames, so the next Drain starts
        // a new one.
        m_draining.reset();
        m_written = 0;
        m_played = 0;
    }

    int64_t PlayedFrames() override
    {
        const LoopLock lock(Loop());
        UpdatePlayed();
        return m_played;
    }

    bool Drain() override
    {
        const LoopLock lock(Loop());
        // The first call starts the drain and later ones only poll it. If it cannot be started the
        // answer is true, so that nobody waits for ever.
        if (!m_draining)
            m_draining.reset(pa_stream_drain(Stream(), nullptr, nullptr));
        return !m_draining || pa_operation_get_state(m_draining.get()) != PA_OPERATION_RUNNING;
    }

    bool HasFailed() override
    {
        const LoopLock lock(Loop());
        return !IsReady();
    }

private:
    pa_threaded_mainloop* Loop() const { return m_loop.get(); }
    pa_stream* Stream() const { return m_stream.get(); }
    bool IsReady() const { return pa_stream_get_state(Stream()) == PA_STREAM_READY; }

    // The library's estimate drifts while the stream is corked.
    void UpdatePlayed()
    {
        pa_usec_t latency = 0;
        int negative = 0;
        if (!m_paused && pa_stream_get_latency(Stream(), &latency, &negative) == 0) {
            // At 44,100 Hz a latency of 100,000 microseconds means 4,410 frames written but not
            // yet heard. The maximum below keeps the position from running backwards when the
            // estimate wavers.
            const auto unheard = negative ? 0 : static_cast<int64_t>(latency * m_format.rate / PA_USEC_PER_SEC);
            m_played = std::max(m_played, m_written - unheard);
        }
    }

    void Feed()
    {
        const size_t frameBytes = pa_frame_size(&m_format);
        while (IsReady()) {
            // Counts whole frames, at most one buffer of them; the loop comes back for the rest.
            // The server's library copies what is written, so the buffer can be reused at once.
            const size_t wanted = std::min(pa_stream_writable_size(Stream()) / frameBytes, kBufferFrames);
            const size_t frames = m_render(std::span(m_buffer).first(wanted * m_format.channels));
            if (frames == 0 ||
                pa_stream_write(Stream(), m_buffer.data(), frames * frameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0)
                return;
            m_written += static_cast<int64_t>(frames);
        }
    }

    pa_sample_spec m_format;
    Render m_render;
    std::vector<int32_t> m_buffer;
    bool m_paused = true;
    int64_t m_written = 0;
    int64_t m_played = 0;
    // Members are destroyed in reverse order, so the drain, the stream and the context are
    // released before the loop they run on.
    CHandle<pa_threaded_mainloop, pa_threaded_mainloop_free> m_loop{pa_threaded_mainloop_new()};
    CHandle<pa_context, pa_context_unref> m_context;
    CHandle<pa_stream, pa_stream_unref> m_stream;
    Operation m_draining;
};

} // namespace

std::unique_ptr<SoundOutput> SoundOutput::Open(int sampleRate, int channels, Render render)
{
    // The callback is copied, not moved, because the silent output needs it if the connection
    // fails. A server that answers but refuses the stream gives null instead.
    auto output = std::make_unique<PulseOutput>(sampleRate, channels, render);
    if (!output->ConnectToServer())
        return OpenSilentSoundOutput(sampleRate, channels, std::move(render));
    return output->OpenStream() ? std::move(output) : nullptr;
}

} // namespace tolvane
