// Video is pulled from sources one timed frame at a time. Files, stills, clip sequences and filters are sources; they
// are shared through LVideoSource handles, and each is used by one thread at a time. All times are in milliseconds.
#pragma once

#include "base/task_context.h"
#include "video/input/video_frame.h"
#include "video/input/video_stream.h"

#include <optional>

namespace tolvane {

class LVideoSourceBase : public LVideoStreamBase {
public:
    // Gives the next frame in presentation order. False at the end, on a cancel, and on failure (see GetError).
    virtual bool GetFrame(LTaskContext& task, LVideoFrame& frame, int timeoutMs) = 0;

    // Makes the frame that covers the time the next one.
    virtual bool Seek(int64_t time) = 0;

    // May be kUnknownVideoLength. What a file declares is corrected as its frames are read.
    virtual int64_t GetLength() const = 0;

    // The milliseconds of pictures that damage to the file has cost so far, where the pictures went on after it.
    virtual int64_t GetLostMs() const { return 0; }

    // Whether PeekFrameTime works: it needs a look-ahead filter somewhere in the chain.
    virtual bool HasLookahead() const { return false; }

    // The time of the next frame, which is not consumed, or the length when there is none.
    virtual std::optional<int64_t> PeekFrameTime(LTaskContext& /*task*/, int /*timeoutMs*/) { return std::nullopt; }

    // Asks an interlaced source for frames that keep both fields, as wovenFields then says. False where it cannot;
    // its frames then stay as they were. Filters pass it on, and take fields apart where they scale or convert colours.
    virtual bool KeepFields() { return false; }

protected:
    using LVideoStreamBase::LVideoStreamBase;

    // KeepFields of a source whose frames hold both fields as they were decoded, unless it deinterlaces them.
    bool KeepDecodedFields()
    {
        if (m_format.fieldOrder == FieldOrder::Progressive)
            return false;
        m_format.wovenFields = true;
        return true;
    }
};

// Never null: an empty handle refers to a source without frames whose error tells what went wrong.
class LVideoSource {
public:
    LVideoSource() : LVideoSource(VideoError::NoSource) {}
    explicit LVideoSource(VideoError error);
    explicit LVideoSource(std::shared_ptr<LVideoSourceBase> source);
    // Declared so that a handle is copied where it would be moved, which would leave it null.
    LVideoSource(const LVideoSource&) = default;
    LVideoSource& operator=(const LVideoSource&) = default;

    template <class Source, class... Args>
    static LVideoSource Make(Args&&... args)
    {
        return LVideoSource(std::make_shared<Source>(std::forward<Args>(args)...));
    }

    void Reset() { *this = LVideoSource(); }

    VideoError GetError() const { return m_source->GetError(); }
    bool IsFailed() const { return m_source->IsFailed(); }
    bool IsValid() const { return !IsFailed(); }

    const LVideoStreamFormat& GetFormat() const { return m_source->GetFormat(); }
    const LImageFormat& GetImageFormat() const { return m_source->GetImageFormat(); }
    double GetFrameRate() const { return m_source->GetFrameRate(); }
    int64_t GetLength() const { return m_source->GetLength(); }

    // Relabels the stream, for every handle on it; the frames do not change.
    void SetFormat(const LVideoStreamFormat& format) const { m_source->SetFormat(format); }
    void SetPixelAspect(LRational aspect) const;

    bool GetFrame(LTaskContext& task, LVideoFrame& frame, int timeoutMs = kWaitForever) const
    {
        return m_source->GetFrame(task, frame, timeoutMs);
    }
    bool Seek(int64_t time) const { return m_source->Seek(time); }

    LVideoSourceBase* operator->() const { return m_source.get(); }
    LVideoSourceBase& operator*() const { return *m_source; }
    bool operator==(const LVideoSource&) const = default;

private:
    std::shared_ptr<LVideoSourceBase> m_source;
};

// The time of a frame of a stream of constant rate, to the nearest millisecond.
int64_t GetFrameTime(int64_t frameNumber, double frameRate);

} // namespace tolvane
