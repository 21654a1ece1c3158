#include "video/output/encoders/background_video_encoder.h"

namespace tolvane {
namespace {

// Enough to even out the different costs of I, P and B pictures.
constexpr size_t kFramesInFlight = 8;

} // namespace

BackgroundVideoEncoder::BackgroundVideoEncoder(std::unique_ptr<LVideoEncoder> encoder)
    : m_encoder(std::move(encoder)), m_config(m_encoder->GetConfig().begin(), m_encoder->GetConfig().end())
{
    m_failed = !m_thread.Start([this](LThread&) { Work(); });
}

BackgroundVideoEncoder::~BackgroundVideoEncoder()
{
    const std::lock_guard lock(m_mutex);
    m_stopping = true;
    m_changed.notify_all();
}

bool BackgroundVideoEncoder::EncodeFrame(LVideoFrame& frame)
{
    if (m_flushed || m_failed || !frame.HasImage())
        return false;
    LVideoFrame shared;
    shared.SetImage(SharedImage(frame.GetImage()), frame.GetTime());
    shared.SetFlags(frame.GetFlags());
    Submit(std::move(shared));
    return true;
}

bool BackgroundVideoEncoder::Flush()
{
    // After a failure nothing more is taken from the encoder, whose thread may never have started to take it.
    if (!std::exchange(m_flushed, true) && !m_failed)
        Submit({});
    return !m_failed;
}

bool BackgroundVideoEncoder::ReceivePacket(LMediaPacket& packet)
{
    while (m_ready.empty() && !m_failed && m_outstanding > (m_flushed ? 0 : kFramesInFlight)) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_outputs.empty() || m_shortage.Happened(); });
        if (m_outputs.empty()) {
            m_failed = true;
            lock.unlock();
            m_shortage.PassOn();
        }
        m_ready = std::move(m_outputs.front().packets);
        m_failed = m_outputs.front().failed;
        m_outputs.pop_front();
        --m_outstanding;
    }
    if (m_ready.empty())
        return false;
    packet = std::move(m_ready.front());
    m_ready.pop_front();
    return true;
}

void BackgroundVideoEncoder::Submit(LVideoFrame frame)
{
    ++m_outstanding;
    std::unique_lock lock(m_mutex);
    m_inputs.push_back(std::move(frame));
    m_changed.notify_all();
    // Until the encoder takes it, which keeps what it needs of it: a frame that waited beside the one being encoded
    // would hold the decoder's pixels for nothing where the encoder is the slower side, as it is.
    m_changed.wait(lock, [this] { return m_inputs.empty() || m_shortage.Happened(); });
}

void BackgroundVideoEncoder::Work()
{
    // A failed allocation ends the encoding, and the caller fails for it once it has taken the packets before.
    if (m_shortage.Catch([this] { EncodeInputs(); }))
        return;
    const std::lock_guard lock(m_mutex);
    m_changed.notify_all();
}

void BackgroundVideoEncoder::EncodeInputs()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_inputs.empty(); });
        if (m_stopping)
            return;
        LVideoFrame frame = std::move(m_inputs.front());
        m_inputs.pop_front();
        m_changed.notify_all();
        lock.unlock();
        Output output = Encode(frame);
        lock.lock();
        m_outputs.push_back(std::move(output));
        m_changed.notify_all();
    }
}

BackgroundVideoEncoder::Output BackgroundVideoEncoder::Encode(LVideoFrame& frame)
{
    Output output;
    const bool accepted = frame.HasImage() ? m_encoder->EncodeFrame(frame) : m_encoder->Flush();
    for (LMediaPacket packet; m_encoder->ReceivePacket(packet);)
        output.packets.push_back(std::exchange(packet, {}));
    output.failed = !accepted || m_encoder->IsFailed();
    return output;
}

} // namespace tolvane
