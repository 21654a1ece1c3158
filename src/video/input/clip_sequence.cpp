#include "video/input/clip_sequence.h"

#include "audio/effects/sound_effects.h"
#include "audio/sources/sound_time.h"
#include "video/input/filters/filter_chain.h"
#include "video/input/filters/geometry_filters.h"

#include <deque>
#include <limits>
#include <mutex>
#include <optional>

namespace tolvane {
namespace {

LVideoSource InSquarePixels(const LVideoSource& clip)
{
    return clip.GetImageFormat().IsSquarePixel() ? clip : AddSquarePixelScaling(clip);
}

// The sound of the clips, each laid on the title's time line from its own start to that of the next. The video side
// adds clips and sets the length, on the thread that pulls the frames, while the sound is read on another.
class LClipSequenceSoundSource final : public LSoundSourceBase {
public:
    LClipSequenceSoundSource(int sampleRate, int channels)
        : LSoundSourceBase(sampleRate > 0 ? sampleRate : kCdSampleRate, channels, kFloatAmplitude)
    {}

    void AddClip(LSoundSource sound, int64_t startMs)
    {
        ConvertSoundFormat(GetSampleRate(), GetChannels(), sound);
        const std::scoped_lock lock(m_mutex);
        m_clips.push_back({sound, MillisecondsToFrames(startMs, GetSampleRate()), m_clipCount++});
    }

    // Where a clip's sound is lost from some point on, so is the title's.
    SoundState GetState() const override
    {
        const std::scoped_lock lock(m_mutex);
        return m_cutShortClip ? SoundState::Corrupt : LSoundSourceBase::GetState();
    }

    bool Query(SoundQuery query, int64_t& value) override
    {
        if (query != SoundQuery::LostMilliseconds)
            return LSoundSourceBase::Query(query, value);
        value = 0;
        for (const ClipLoss& loss : GetLosses())
            value += loss.soundMs;
        return true;
    }

    // Only while nothing reads the sound.
    std::vector<ClipLoss> GetLosses() const
    {
        const std::scoped_lock lock(m_mutex);
        std::vector<ClipLoss> losses = m_finished;
        losses.resize(m_clipCount);
        for (const Clip& clip : m_clips)
            losses[clip.index] = MeasureLoss(clip);
        return losses;
    }

    void SetLength(int64_t lengthMs)
    {
        const std::scoped_lock lock(m_mutex);
        m_length = MillisecondsToFrames(lengthMs, GetSampleRate());
    }
    void StopGrowing()
    {
        const std::scoped_lock lock(m_mutex);
        m_growing = false;
    }

    int64_t GetPosition() const override
    {
        const std::scoped_lock lock(m_mutex);
        return m_position;
    }
    int64_t GetLength() const override
    {
        const std::scoped_lock lock(m_mutex);
        return std::max(m_length, m_position);
    }
    void Seek(int64_t) override {}
    bool IsGrowing() const override
    {
        const std::scoped_lock lock(m_mutex);
        return m_growing;
    }

private:
    struct Clip {
        LSoundSource sound;
        int64_t start;
        size_t index;
    };

    ClipLoss MeasureLoss(const Clip& clip) const
    {
        ClipLoss loss{.soundCutShort = m_cutShortClip == clip.index};
        clip.sound->Query(SoundQuery::LostMilliseconds, loss.soundMs);
        return loss;
    }

    void ReadBlock(float* out, int64_t frames) override
    {
        while (frames > 0) {
            LSoundSource sound;
            int64_t count = frames;
            {
                const std::scoped_lock lock(m_mutex);
                while (m_clips.size() > 1 && m_clips[1].start <= m_position) {
                    m_finished.resize(m_clips.front().index + 1);
                    m_finished.back() = MeasureLoss(m_clips.front());
                    m_clips.pop_front();
                }
                if (m_clips.size() > 1)
                    count = std::min(frames, m_clips[1].start - m_position);
                if (!m_clips.empty())
                    sound = m_clips.front().sound;
            }
            // Read without the lock: only this thread takes clips away, and a clip's own sound is its reader's.
            if (sound.IsUsable())
                sound->Read(out, count);
            else
                std::fill_n(out, count * GetChannels(), 0.0f);
            if (sound->GetState() == SoundState::Corrupt) {
                const std::scoped_lock lock(m_mutex);
                if (!m_cutShortClip && !m_clips.empty())
                    m_cutShortClip = m_clips.front().index;
            }
            out += count * GetChannels();
            frames -= count;
            const std::scoped_lock lock(m_mutex);
            m_position += count;
        }
    }

    mutable std::mutex m_mutex;
    std::deque<Clip> m_clips;
    size_t m_clipCount = 0;
    std::vector<ClipLoss> m_finished; // of the clips that were taken away
    std::optional<size_t> m_cutShortClip;
    int64_t m_position = 0;
    int64_t m_length = 0;
    bool m_growing = true;
};

// Only the clip that is playing is kept open.
class LVideoClipSequence final : public LVideoSourceBase {
public:
    LVideoClipSequence(std::vector<LClipSequenceItem> items, std::shared_ptr<LClipSequenceSoundSource> sound,
                       ClipStartObserver observer, ClipFitter fit)
        : m_items(std::move(items)), m_sound(std::move(sound)), m_observer(std::move(observer)),
          m_fit(fit ? std::move(fit) : InSquarePixels)
    {}

    // Finds the common format and the length, and starts the first clip. The rate is the fastest clip's, so that a
    // consumer that fits the frames to a rate drops none of its frames. The title has fields only where every clip has
    // them, in one order and at that rate.
    bool OpenClips(LTaskContext& task)
    {
        if (m_items.empty())
            return SetError(VideoError::NoSource);
        double fastest = 0;
        double slowest = std::numeric_limits<double>::max();
        std::optional<FieldOrder> fields;
        for (LClipSequenceItem& item : m_items) {
            if (task.IsCancelled())
                return SetError(VideoError::NoSource);
            const MediaSources clip = OpenClipSources(task, item);
            const LVideoSource video = m_fit(clip.video);
            if (video.IsFailed())
                return SetError(video.GetError());
            const LImageFormat& picture = video.GetImageFormat();
            if (picture.width > m_format.image.width || picture.height > m_format.image.height)
                m_format = video.GetFormat();
            fastest = std::max(fastest, video.GetFrameRate());
            slowest = std::min(slowest, video.GetFrameRate());
            const FieldOrder order = video.GetFormat().fieldOrder;
            fields = !fields || *fields == order ? order : FieldOrder::Progressive;
            m_waitingLengths.push_back(video.GetLength());
            if (&item == &m_items.front())
                item.sources = clip;
        }
        m_format.frameRate = fastest;
        m_format.fieldOrder = AreSameFrameRate(slowest, fastest) ? *fields : FieldOrder::Progressive;
        return StartClip(task, 0);
    }

    bool GetFrame(LTaskContext& task, LVideoFrame& frame, int timeoutMs) override
    {
        while (m_sound->IsGrowing() && !IsFailed()) {
            if (m_video.GetFrame(task, frame, timeoutMs)) {
                m_lastFrameTime = frame.GetTime();
                frame.SetTime(m_start + m_lastFrameTime);
                ExtendSound();
                return true;
            }
            if (m_video.IsFailed())
                return SetError(m_video.GetError());
            if (task.IsCancelled())
                return false;
            MoveToNextClip(task);
        }
        return false;
    }

    bool Seek(int64_t) override { return false; }

    int64_t GetLostMs() const override
    {
        int64_t lost = m_video->GetLostMs();
        for (const int64_t each : m_finishedLostMs)
            lost += each;
        return lost;
    }

    // Only while nothing reads the frames.
    std::vector<int64_t> GetClipLostMs() const
    {
        std::vector<int64_t> lost = m_finishedLostMs;
        if (m_video.IsValid() || m_video.GetError() != VideoError::NoSource)
            lost.push_back(m_video->GetLostMs());
        return lost;
    }

    // Each clip is asked as it starts, and its fitting then scales each field on its own.
    bool KeepFields() override
    {
        if (m_format.fieldOrder == FieldOrder::Progressive || !m_video->KeepFields())
            return false;
        m_format.wovenFields = true;
        return true;
    }

    int64_t GetLength() const override
    {
        if (!m_sound->IsGrowing())
            return m_start;
        int64_t length = m_start + std::max(m_video.GetLength(), m_lastFrameTime + 1);
        for (const int64_t waiting : m_waitingLengths)
            length += waiting;
        return std::min(length, kUnknownVideoLength);
    }

private:
    static MediaSources OpenClipSources(LTaskContext& task, const LClipSequenceItem& item)
    {
        return item.sources.video.IsValid() ? item.sources : OpenMediaFile(task, item.path);
    }

    bool StartClip(LTaskContext& task, int64_t start)
    {
        LClipSequenceItem& item = m_items[m_items.size() - m_waitingLengths.size()];
        m_waitingLengths.pop_front();
        m_video.Reset(); // so that the next decoder can have its threads
        const MediaSources clip = OpenClipSources(task, item);
        item.sources = {};
        m_video = BuildVideoFilterChain(m_fit(clip.video), m_format.image, {.keepPixelAspect = true});
        if (m_video.IsFailed())
            return SetError(m_video.GetError());
        if (m_format.wovenFields)
            m_video->KeepFields();

        m_start = start;
        m_lastFrameTime = 0;
        m_sound->AddClip(clip.audio, start);
        ExtendSound();
        if (m_observer)
            m_observer(start);
        return true;
    }

    void MoveToNextClip(LTaskContext& task)
    {
        m_finishedLostMs.push_back(m_video->GetLostMs());
        // Sound that was read on the word of a header which promised too much cannot be taken back.
        const int64_t soundRead = DivideRoundingUp(m_sound->GetPosition() * 1000, m_sound->GetSampleRate());
        const int64_t end = std::max(m_start + GetFinishedClipLength(), soundRead);
        if (!m_waitingLengths.empty()) {
            StartClip(task, end);
            return;
        }
        m_start = end;
        m_video.Reset();
        m_sound->SetLength(end);
        m_sound->StopGrowing();
    }

    int64_t GetFinishedClipLength() const
    {
        const int64_t length = m_video.GetLength();
        if (length != kUnknownVideoLength && length > m_lastFrameTime)
            return length;
        return m_lastFrameTime + GetFrameTime(1, m_video.GetFrameRate());
    }

    // The sound may run ahead of the frames, but not into the last second that the clip declares: a header often
    // overstates the length a little.
    void ExtendSound()
    {
        constexpr int64_t kDoubtfulMs = 1000;
        const int64_t length = m_video.GetLength();
        const int64_t trusted = length != kUnknownVideoLength ? length - kDoubtfulMs : 0;
        m_sound->SetLength(m_start + std::max(m_lastFrameTime, trusted));
    }

    std::vector<LClipSequenceItem> m_items;
    std::deque<int64_t> m_waitingLengths; // of the clips that have not started
    std::shared_ptr<LClipSequenceSoundSource> m_sound;
    ClipStartObserver m_observer;
    ClipFitter m_fit;

    LVideoSource m_video;
    std::vector<int64_t> m_finishedLostMs; // of the pictures of each clip that has ended
    int64_t m_start = 0;                   // of the clip that is playing; after the last one, the end of the title
    int64_t m_lastFrameTime = 0;           // within that clip
};

} // namespace

MediaSources CreateClipSequence(LTaskContext& task, std::vector<LClipSequenceItem> items, int sampleRate, int channels,
                                ClipStartObserver observer, ClipFitter fit)
{
    const auto sound = std::make_shared<LClipSequenceSoundSource>(sampleRate, channels);
    const auto video =
        std::make_shared<LVideoClipSequence>(std::move(items), sound, std::move(observer), std::move(fit));
    if (!video->OpenClips(task))
        return {LVideoSource(video->GetError()), {}};
    return {LVideoSource(video), LSoundSource(sound)};
}

std::vector<ClipLoss> GetClipLosses(const MediaSources& title)
{
    const auto* video = dynamic_cast<const LVideoClipSequence*>(&*title.video);
    const auto* sound = dynamic_cast<const LClipSequenceSoundSource*>(&*title.audio);
    if (!video || !sound)
        return {};
    std::vector<ClipLoss> losses = sound->GetLosses();
    const std::vector<int64_t> pictures = video->GetClipLostMs();
    losses.resize(std::max(losses.size(), pictures.size()));
    for (size_t i = 0; i < pictures.size(); ++i)
        losses[i].pictureMs = pictures[i];
    return losses;
}

} // namespace tolvane
