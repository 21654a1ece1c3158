// Sound is pulled from sources as interleaved float frames, full scale being 1.0. Readers and effects are sources;
// they are shared through LSoundSource handles, and each is used by one thread at a time.
#pragma once

#include "base/task_context.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace tolvane {

// The most frames that a source or a writer has to handle at once.
inline constexpr int64_t kSoundBlockFrames = 8192;
inline constexpr int kMaxSoundChannels = 255;

inline constexpr int kCdSampleRate = 44100;
inline constexpr int kCdChannels = 2;

// The maximum amplitudes of sound made from integer samples and from float samples.
inline constexpr float kIntegerAmplitude = 0.9999695f;
inline constexpr float kFloatAmplitude = 16.0f;

enum class SoundState : uint8_t {
    Usable = 0,
    NothingOpened = 1,
    BadInnerSource = 2,
    Corrupt = 3, // or not of the expected kind
    CannotOpen = 4,
    UnsupportedCodec = 5,
    Encrypted = 6,
    CannotConvert = 7,
    TooManyBlocks = 8,
    OutOfMemory = 9,
    TooLong = 10, // longer than the caller can take
    UnknownFormat = 18,
    NoFormatRecord = 19,
};

enum class SoundQuery {
    // The value is a frame offset from the position (minus the frames still buffered), which a source may correct.
    PlayedOffset = 6,
    // The milliseconds of sound that damage to a lossy file has cost so far, where its decoder concealed a stretch or
    // the stretch was passed over.
    LostMilliseconds = 7,
    // 1 where a file holds its sound in a lossy part and a correction, and only the lossy part could be read.
    LossyPartOnly = 8,
};

// The outcome of the checks that a file carries of its own sound.
enum class SoundCheck {
    None, // the file carries none, or they are made as it is read
    Passed,
    Failed, // the source is left in a state that tells why: Corrupt where the sound is damaged
    Cancelled,
};

class LSoundSourceBase {
public:
    // An impossible rate or channel count gives a source in the state Corrupt.
    LSoundSourceBase(int sampleRate, int channels, float maxAmplitude);
    virtual ~LSoundSourceBase() = default;
    LSoundSourceBase(const LSoundSourceBase&) = delete;
    LSoundSourceBase& operator=(const LSoundSourceBase&) = delete;

    int GetSampleRate() const { return m_sampleRate; }
    int GetChannels() const { return m_channels; }
    float GetMaxAmplitude() const { return m_maxAmplitude; }

    // A source whose file cannot be read any more leaves the state Usable: look again after reading.
    virtual SoundState GetState() const { return m_state; }
    bool IsUsable() const { return GetState() == SoundState::Usable; }
    // Where the state alone would not tell the user why: the reason, in words that follow the file's name. Empty
    // otherwise.
    virtual std::string GetStateText() const { return {}; }

    // Fills frames x channels floats, with silence outside the sound, and moves the position on by `frames`.
    void Read(float* out, int64_t frames);

    // All three in frames.
    virtual int64_t GetPosition() const = 0;
    virtual int64_t GetLength() const = 0;
    virtual void Seek(int64_t frame) = 0;

    int64_t GetPositionMs() const;
    int64_t GetLengthMs() const;

    virtual bool Query(SoundQuery query, int64_t& value);

    // Where the file carries checks of its sound, as a lossless one does (the CRCs of its frames, the digest of all
    // its samples, the length that it states), runs all of them over the whole file, apart from reading it and on
    // the caller's thread, with the task's progress. Reading the source afterwards gives the same sound as before.
    virtual SoundCheck CheckWholeFile(LTaskContext& task);

    // True while the data is still being produced, so that the length may grow.
    virtual bool IsGrowing() const { return false; }
    virtual void WaitForData(int milliseconds);

protected:
    // Read, for 1 to kSoundBlockFrames frames.
    virtual void ReadBlock(float* out, int64_t frames) = 0;

    void SetState(SoundState state) { m_state = state; }

private:
    int m_sampleRate;
    int m_channels;
    float m_maxAmplitude;
    SoundState m_state = SoundState::Usable;
};

// Never null: an empty handle refers to a silent source of length 0 whose state tells what went wrong.
class LSoundSource {
public:
    LSoundSource();
    explicit LSoundSource(std::shared_ptr<LSoundSourceBase> source);
    // Declared so that a handle is copied where it would be moved, which would leave it null.
    LSoundSource(const LSoundSource&) = default;
    LSoundSource& operator=(const LSoundSource&) = default;

    template <class Source, class... Args>
    static LSoundSource Make(Args&&... args)
    {
        return LSoundSource(std::make_shared<Source>(std::forward<Args>(args)...));
    }
    static LSoundSource MakeNull(SoundState state, std::string text = {});

    void Reset() { *this = LSoundSource(); }
    bool IsUsable() const { return m_source->IsUsable(); }

    LSoundSourceBase* operator->() const { return m_source.get(); }
    LSoundSourceBase& operator*() const { return *m_source; }
    bool operator==(const LSoundSource&) const = default;

private:
    std::shared_ptr<LSoundSourceBase> m_source;
};

// A source that works on another one, and hands on to it whatever it does not override.
class LSoundFilter : public LSoundSourceBase {
public:
    explicit LSoundFilter(const LSoundSource& inner);
    LSoundFilter(const LSoundSource& inner, int sampleRate, int channels, float maxAmplitude);

    SoundState GetState() const override;
    std::string GetStateText() const override { return m_inner->GetStateText(); }
    int64_t GetPosition() const override { return m_inner->GetPosition(); }
    int64_t GetLength() const override { return m_inner->GetLength(); }
    void Seek(int64_t frame) override { m_inner->Seek(frame); }
    bool Query(SoundQuery query, int64_t& value) override { return m_inner->Query(query, value); }
    SoundCheck CheckWholeFile(LTaskContext& task) override { return m_inner->CheckWholeFile(task); }
    bool IsGrowing() const override { return m_inner->IsGrowing(); }
    void WaitForData(int milliseconds) override { m_inner->WaitForData(milliseconds); }

protected:
    void ReadBlock(float* out, int64_t frames) override { m_inner->Read(out, frames); }

    LSoundSourceBase& Inner() const { return *m_inner; }

private:
    LSoundSource m_inner;
};

// The base of file readers. It keeps the position and supplies the silence before frame 0 and after the end.
class LDecodingSource : public LSoundSourceBase {
public:
    using LSoundSourceBase::LSoundSourceBase;

    int64_t GetPosition() const final { return m_position; }
    void Seek(int64_t frame) final { m_position = frame; }

protected:
    // Decodes up to `frames` frames from frame `first` on, all of them inside the length, and returns how many came.
    // 0 means that there are no more.
    virtual int64_t Decode(int64_t first, float* out, int64_t frames) = 0;

private:
    void ReadBlock(float* out, int64_t frames) final;

    int64_t m_position = 0;
};

} // namespace tolvane
