// The bases of the sources that work on another source.
#pragma once

#include "video/input/video_source.h"

#include <functional>

namespace tolvane {

// Starts with the inner source's format, and hands on to it whatever is not overridden.
class LVideoFilter : public LVideoSourceBase {
public:
    explicit LVideoFilter(const LVideoSource& inner) : LVideoSourceBase(inner.GetFormat()), m_inner(inner) {}

    VideoError GetError() const override;
    bool GetFrame(LTaskContext& task, LVideoFrame& frame, int timeoutMs) override;
    bool Seek(int64_t time) override { return m_inner.Seek(time); }
    int64_t GetLength() const override { return m_inner.GetLength(); }
    int64_t GetLostMs() const override { return m_inner->GetLostMs(); }
    bool HasLookahead() const override { return m_inner->HasLookahead(); }
    std::optional<int64_t> PeekFrameTime(LTaskContext& task, int timeoutMs) override;
    bool KeepFields() override;

    const LVideoSource& GetInner() const { return m_inner; }

protected:
    // The inner source's next frame; one without an image counts as none.
    bool PullFrame(LTaskContext& task, LVideoFrame& frame, int timeoutMs);

private:
    LVideoSource m_inner;
};

// Makes each picture from one picture of the inner source, at the same time.
class LVideoPictureFilter : public LVideoFilter {
public:
    using LVideoFilter::LVideoFilter;

    bool GetFrame(LTaskContext& task, LVideoFrame& frame, int timeoutMs) final;

protected:
    // Such a picture is passed on without a copy.
    virtual bool IsAlreadyRight(const LImageBuffer& picture) const = 0;

    // `output` may hold an earlier picture, whose memory is worth reusing.
    virtual VideoError Process(LImageBuffer& input, LImageBuffer& output) = 0;

    // Makes `image` ready to be written, with the filter's pixel aspect and rows aligned for vector code.
    bool Prepare(LImageBuffer& image, ImagePixelFormat pixelFormat, LSize size) const;

private:
    LVideoFrame m_input;
};

// Works on each field of a picture that holds two, from `input` into `output`, which has its format already. Neither
// field then bleeds into the other, as scaling or the shared colours of 4:2:0 would make it.
using FieldProcess = std::function<bool(LImageBuffer& output, const LImageBuffer& input)>;
bool ProcessEachField(LImageBuffer& output, const LImageBuffer& input, const FieldProcess& process);

} // namespace tolvane
