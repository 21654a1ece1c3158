// Sound is pushed into writers as interleaved float frames. A writer keeps its first failure and discards whatever
// follows; its owner calls Close and looks at the answer before it reports success.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace tolvane {

class LSoundWriterBase {
public:
    // An impossible channel count gives a failed writer.
    LSoundWriterBase(int sampleRate, int channels);
    virtual ~LSoundWriterBase() = default;
    LSoundWriterBase(const LSoundWriterBase&) = delete;
    LSoundWriterBase& operator=(const LSoundWriterBase&) = delete;

    int GetSampleRate() const { return m_sampleRate; }
    int GetChannels() const { return m_channels; }
    int64_t GetFramesWritten() const { return m_framesWritten; }
    bool IsFailed() const { return m_failed; }

    // The errno with which the output could not be stored (such as a full disk), or 0.
    virtual int GetStorageError() const { return 0; }

    // Takes any number of frames. False when the writer has failed or is closed.
    bool Write(const float* samples, int64_t frames);

    // Shortens the output to that many frames, where the format allows it.
    virtual void Truncate(int64_t /*frames*/) {}

    // Completes the output, once. False when anything has failed. Writers with a Finish also call it when destroyed.
    bool Close();

protected:
    // Write, for 1 to kSoundBlockFrames frames, which are not yet part of GetFramesWritten. False fails the writer.
    virtual bool WriteBlock(const float* samples, int64_t frames) = 0;
    virtual bool Finish() { return true; }

    void SetFailed() { m_failed = true; }
    void SetFramesWritten(int64_t frames) { m_framesWritten = frames; }

private:
    int m_sampleRate;
    int m_channels;
    int64_t m_framesWritten = 0;
    bool m_failed = false;
    bool m_closed = false;
};

// Never null: an empty handle refers to a failed writer of 44100 Hz and one channel.
class LSoundWriter {
public:
    LSoundWriter();
    explicit LSoundWriter(std::shared_ptr<LSoundWriterBase> writer);
    // Declared so that a handle is copied where it would be moved, which would leave it null.
    LSoundWriter(const LSoundWriter&) = default;
    LSoundWriter& operator=(const LSoundWriter&) = default;

    template <class Writer, class... Args>
    static LSoundWriter Make(Args&&... args)
    {
        return LSoundWriter(std::make_shared<Writer>(std::forward<Args>(args)...));
    }

    void Reset() { *this = LSoundWriter(); }

    LSoundWriterBase* operator->() const { return m_writer.get(); }
    LSoundWriterBase& operator*() const { return *m_writer; }

private:
    std::shared_ptr<LSoundWriterBase> m_writer;
};

} // namespace tolvane
