/*
 * Turns a movie request into stages for the generic file writer to drive. The encode plan is made
 * first; then the container is opened, and the video and the audio stream are added to it in that
 * order, since sound depends on the frame rate chosen for the pictures. The stages own the muxer,
 * and a raw pointer to it serves only while they are set up. A step that fails ends the setup with
 * empty writers.
 */
#include "video/output/libav/libav_movie_writer.h"

#include "video/output/libav/dvd_pack_sink.h"
#include "video/output/libav/planned_encoders.h"

namespace tolvane {
namespace {

// Sets the stages up from the encode plan; LMovieFileWriter then drives them.
class LLibavMovieWriter {
public:
    LLibavMovieWriter(const MovieRequest& request, const EncodePlan& plan)
        : m_request(request), m_plan(plan), m_stages(std::make_unique<MovieStages>(request.path))
    {}

    MovieWriters OpenOutput()
    {
        const ContainerType type = m_request.settings.type;
        // Has to be settled before AddAudioStream, which reads needsSound to decide whether a
        // movie without sound still gets an audio stream.
        m_stages->startsAtZero = true;
        // Both interleave frame by frame, and AMV cannot do without sound.
        m_stages->needsSound = type == ContainerType::Amv || (type == ContainerType::Dv && m_request.HasAudio());
        // DV drops a picture that lacks a single sample, and the times of frames are rounded.
        m_stages->soundOverhangMs = type == ContainerType::Dv ? 2 : 0;
        // The order matters: both streams go into the muxer that OpenContainer makes, and the
        // subtitles below need the video stream to be there.
        if (!OpenContainer() || !AddVideoStream() || !AddAudioStream())
            return {};
        if (m_request.subtitleTracks)
            m_muxer->AddTextStreams(*m_request.subtitleTracks);
        return StartMovieFileWriter(std::move(m_stages), m_request.HasAudio());
    }

private:
    bool OpenContainer()
    {
        std::unique_ptr<LLibavMuxer> muxer =
            m_request.settings.type == ContainerType::Vob
                ? std::make_unique<DvdPackSink>(m_stages->file, m_request.settings, m_request.vobuTable)
                : std::make_unique<LLibavMuxer>(m_stages->file, m_request.settings);
        // Stays valid after the move, as the object itself remains where it is and the stages own
        // it.
        m_muxer = muxer.get();
        m_stages->muxer = std::move(muxer);
        return m_stages->file.IsOpen();
    }

    bool AddVideoStream()
    {
        m_stages->format = ChoosePictureFormat(m_plan.video, m_request.format);
        m_stages->video = OpenPlannedVideo(m_plan.video, m_stages->format, *m_muxer);
        return m_stages->video.index >= 0;
    }

    bool AddAudioStream()
    {
        if (!m_request.HasAudio() && !m_stages->needsSound)
            return true;
        m_stages->audioParams = ChooseSoundFormat(m_plan.audio, m_request.sampleRate, m_request.channels);
        m_stages->audio = OpenPlannedAudio(m_plan.audio, m_stages->audioParams, m_stages->format.frameRate, *m_muxer);
        return m_stages->audio.index >= 0;
    }

    const MovieRequest& m_request;
    const EncodePlan m_plan;
    std::unique_ptr<MovieStages> m_stages;
    LLibavMuxer* m_muxer = nullptr;
};

} // namespace

bool IsLibavOutput(const LVideoOutputSettings& settings)
{
    return !IsOwnMuxerOutput(settings) && FindLibavFormatName(settings) != nullptr;
}

MovieWriters CreateLibavMovieWriter(LTaskContext& /*task*/, const MovieRequest& request)
{
    // Without a plan no output file is opened.
    const std::optional<EncodePlan> plan = MakeEncodePlan(request.settings);
    return plan ? LLibavMovieWriter(request, *plan).OpenOutput() : MovieWriters();
}

} // namespace tolvane
