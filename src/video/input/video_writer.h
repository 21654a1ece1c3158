// Video writers consume frames: encoders, the animated GIF writer, the preview. They are shared through LVideoWriter
// handles and fed by one thread at a time.
#pragma once

#include "video/input/video_frame.h"
#include "video/input/video_stream.h"

#include <string>

namespace tolvane {

// Its format is the one that it wants to be given.
class LVideoWriterBase : public LVideoStreamBase {
public:
    // The frame shows the same picture afterwards. It is not const so that the writer can keep its pixels as a
    // SharedImage.
    bool PutFrame(LVideoFrame& frame);

    // The time of the last frame that was accepted.
    int64_t GetPosition() const { return m_position; }

    // Announces the movie's duration, for containers that state it in their header.
    virtual void SetStreamValue(int64_t /*durationMs*/) {}

    // Completes the output, once. False when anything has failed. A writer that is not closed completes its output
    // when it is destroyed, and nobody learns how that went.
    virtual bool Close() { return !IsFailed(); }

protected:
    using LVideoStreamBase::LVideoStreamBase;

    // Not called any more once the writer has failed.
    virtual bool WriteFrame(LVideoFrame& frame) = 0;

private:
    int64_t m_position = 0;
};

// Never null: an empty handle refers to a writer that accepts nothing and whose error tells what went wrong.
class LVideoWriter {
public:
    LVideoWriter() : LVideoWriter(VideoError::Unusable) {}
    explicit LVideoWriter(VideoError error);
    explicit LVideoWriter(std::shared_ptr<LVideoWriterBase> writer);
    // Declared so that a handle is copied where it would be moved, which would leave it null.
    LVideoWriter(const LVideoWriter&) = default;
    LVideoWriter& operator=(const LVideoWriter&) = default;

    template <class Writer, class... Args>
    static LVideoWriter Make(Args&&... args)
    {
        return LVideoWriter(std::make_shared<Writer>(std::forward<Args>(args)...));
    }

    void Reset() { *this = LVideoWriter(); }

    VideoError GetError() const { return m_writer->GetError(); }
    bool IsFailed() const { return m_writer->IsFailed(); }
    const LImageFormat& GetImageFormat() const { return m_writer->GetImageFormat(); }
    double GetFrameRate() const { return m_writer->GetFrameRate(); }
    int64_t GetPosition() const { return m_writer->GetPosition(); }

    bool PutFrame(LVideoFrame& frame) const { return m_writer->PutFrame(frame); }

    LVideoWriterBase* operator->() const { return m_writer.get(); }
    LVideoWriterBase& operator*() const { return *m_writer; }

private:
    std::shared_ptr<LVideoWriterBase> m_writer;
};

std::string GetVideoWriterErrorText(VideoError error);

} // namespace tolvane
