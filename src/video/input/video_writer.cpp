#include "video/input/video_writer.h"

#include "base/folders.h"
#include "base/format.h"
#include "services/components/components.h"

namespace tolvane {
namespace {

constexpr const char* kEncoderComponent = "x264enc5";

class LNullVideoWriter final : public LVideoWriterBase {
public:
    explicit LNullVideoWriter(VideoError error) { SetError(error); }

private:
    bool WriteFrame(LVideoFrame&) override { return false; }
};

} // namespace

bool LVideoWriterBase::PutFrame(LVideoFrame& frame)
{
    // The failure check comes first because WriteFrame is not prepared for calls after an error.
    if (IsFailed() || !WriteFrame(frame))
        return false;
    // A refused frame leaves the position at the last accepted one.
    m_position = frame.GetTime();
    return true;
}

LVideoWriter::LVideoWriter(VideoError error) : m_writer(std::make_shared<LNullVideoWriter>(error)) {}

LVideoWriter::LVideoWriter(std::shared_ptr<LVideoWriterBase> writer) : m_writer(std::move(writer))
{
    if (!m_writer)
        Reset();
}

std::string GetVideoWriterErrorText(VideoError error)
{
    switch (error) {
    case VideoError::ComponentMissing: {
        // If the component cannot be found, the message below names it by its bare name instead of
        // a path.
        constexpr std::string_view kProblem = "Codec component is corrupted, missing or inaccessible.";
        // A component that is linked in is this program, which no user should be told to delete.
        const std::string component(FindComponent(kEncoderComponent).value_or(kEncoderComponent));
        if (component == GetExecutablePath())
            return std::string(kProblem);
        return FormatString("%s Please delete the component %s and retry.", kProblem, component);
    }
    case VideoError::OutOfMemory:
        return "Ran out of memory. Please close some other apps and retry.";
    default:
        return "Unknown error.";
    }
}

} // namespace tolvane
