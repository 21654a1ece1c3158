#include "audio/readers/wavpack_reader.h"

#include "audio/readers/md5.h"
#include "audio/sources/sample_conversion.h"
#include "base/file.h"
#include "base/file_system.h"
#include "base/path.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <wavpack/wavpack.h>

namespace tolvane {
namespace {

// The library decodes DSD into 24-bit samples at an eighth of its rate.
constexpr int kOpenFlags = OPEN_WVC | OPEN_DSD_AS_PCM;

struct CloseContext {
    void operator()(WavpackContext* context) const { WavpackCloseFile(context); }
};

// The library reads through our own files, so that a pipe or a device where the file or its correction file should
// be is refused before it can block; it is then as if that file were not there.
namespace stream {

LBufferedFileReader& File(void* id)
{
    return *static_cast<LBufferedFileReader*>(id);
}

int32_t ReadBytes(void* id, void* data, int32_t count)
{
    return int32_t(File(id).Read(MutableByteSpan(static_cast<uint8_t*>(data), size_t(std::max(count, 0)))));
}

int32_t WriteBytes(void*, void*, int32_t)
{
    return 0;
}

int64_t GetPosition(void* id)
{
    return int64_t(File(id).Tell());
}

int SetPositionAbsolute(void* id, int64_t position)
{
    if (position < 0)
        return -1;
    File(id).Seek(uint64_t(position));
    return 0;
}

int SetPositionRelative(void* id, int64_t delta, int mode)
{
    const int64_t base = mode == SEEK_SET ? 0 : mode == SEEK_CUR ? GetPosition(id) : int64_t(File(id).Size());
    return SetPositionAbsolute(id, base + delta);
}

int PushBackByte(void* id, int byte)
{
    if (File(id).Tell() == 0)
        return EOF;
    File(id).Skip(-1);
    return byte;
}

int64_t GetLength(void* id)
{
    return int64_t(File(id).Size());
}

int CanSeek(void*)
{
    return 1;
}

int TruncateHere(void*)
{
    return -1;
}

int Close(void*)
{
    return 0;
}

WavpackStreamReader64 kReader = {ReadBytes,    WriteBytes, GetPosition, SetPositionAbsolute, SetPositionRelative,
                                 PushBackByte, GetLength,  CanSeek,     TruncateHere,        Close};

} // namespace stream

// The library's context, with the files that it reads, which it does not own.
class WavPackContext {
public:
    WavPackContext() = default;
    explicit WavPackContext(const std::string& path, bool withCorrection = true)
        : m_file(std::make_unique<LBufferedFileReader>(path)),
          m_correction(std::make_unique<LBufferedFileReader>(withCorrection ? path + "c" : std::string()))
    {
        if (!m_file->IsOpen())
            return;
        std::array<char, 80> error{};
        m_context.reset(WavpackOpenFileInputEx64(&stream::kReader, m_file.get(),
                                                 m_correction->IsOpen() ? m_correction.get() : nullptr, error.data(),
                                                 kOpenFlags, 0));
    }

    WavPackContext(WavPackContext&&) = default;
    WavPackContext& operator=(WavPackContext&& other) noexcept
    {
        m_context.reset();
        m_file = std::move(other.m_file);
        m_correction = std::move(other.m_correction);
        m_context = std::move(other.m_context);
        return *this;
    }

    explicit operator bool() const { return bool(m_context); }
    WavpackContext* get() const { return m_context.get(); }
    WavpackContext& operator*() const { return *m_context; }

private:
    std::unique_ptr<LBufferedFileReader> m_file;
    std::unique_ptr<LBufferedFileReader> m_correction;
    std::unique_ptr<WavpackContext, CloseContext> m_context; // closed before its files
};

WavPackContext OpenContext(const std::string& path, bool withCorrection = true)
{
    return WavPackContext(path, withCorrection);
}

// How the library's samples, each in an int32 and right-aligned, are laid out in a WAVE file.
struct Layout {
    PcmFormat format;
    int bytes;
};

std::optional<Layout> ChooseLayout(WavpackContext& context)
{
    const int bytes = WavpackGetBytesPerSample(&context);
    if (WavpackGetMode(&context) & MODE_FLOAT)
        return bytes == 4 ? std::optional(Layout{PcmFormat::Float32Le, 4}) : std::nullopt;
    constexpr PcmFormat kIntegers[] = {PcmFormat::S8, PcmFormat::S16Le, PcmFormat::S24Le, PcmFormat::S32Le};
    return bytes >= 1 && bytes <= 4 ? std::optional(Layout{kIntegers[bytes - 1], bytes}) : std::nullopt;
}

// Packs the samples little-endian, in as many bytes as the file stored of each.
void Pack(const int32_t* samples, size_t count, int bytes, LByteBuffer& out)
{
    out.resize(count * size_t(bytes));
    uint8_t* at = out.data();
    for (size_t i = 0; i < count; ++i) {
        const auto sample = static_cast<uint32_t>(samples[i]);
        for (int byte = 0; byte < bytes; ++byte)
            *at++ = uint8_t(sample >> (8 * byte));
    }
}

// What a pass over the whole file found.
struct Survey {
    int64_t frames = 0;
    bool damaged = false;
    bool cutShort = false;
};

// Where the file's first block begins, in samples: 40 bits of its header, split in two.
std::optional<uint64_t> FirstBlockIndex(const std::string& path)
{
    constexpr size_t kBlockHeaderBytes = 32;
    LBufferedFileReader file(path);
    const LByteBuffer header = file.ReadBytes(kBlockHeaderBytes);
    ByteReader reader(header);
    if (reader.Text(4) != "wvpk")
        return std::nullopt;
    reader.Skip(6); // the size of the block and the version
    const uint64_t high = reader.U8();
    reader.Skip(5); // the high bits of the total, and its low ones
    const uint64_t low = reader.U32Le();
    return reader.Ok() ? std::optional(high << 32 | low) : std::nullopt;
}

// Every block counts the samples of the whole file, and each begins at the sample where the one before ended. A file
// that gives one sample fewer than it counts was cut short; one that gives more, or whose sound does not begin at its
// first sample, as where its first block is damaged or gone, is damaged.
std::optional<Survey> SurveyFile(const std::string& path, const Layout& layout, bool checksMd5,
                                 bool withCorrection = true)
{
    const WavPackContext context = OpenContext(path, withCorrection);
    if (!context)
        return std::nullopt;
    const int channels = WavpackGetNumChannels(context.get());
    std::optional<Md5> md5;
    if (checksMd5)
        md5.emplace();
    std::vector<int32_t> samples(size_t(kSoundBlockFrames) * channels);
    LByteBuffer bytes;
    Survey survey;
    const std::optional<uint64_t> first = FirstBlockIndex(path);
    const bool startsAtTheStart = first == 0 && WavpackGetSampleIndex64(context.get()) == 0;
    while (const uint32_t frames = WavpackUnpackSamples(context.get(), samples.data(), uint32_t(kSoundBlockFrames))) {
        survey.frames += frames;
        if (md5 && md5->IsValid()) {
            Pack(samples.data(), size_t(frames) * channels, layout.bytes, bytes);
            if (layout.bytes == 1) // a WAVE file keeps 8 bits unsigned
                std::ranges::for_each(bytes, [](uint8_t& byte) { byte ^= 0x80; });
            md5->Add(bytes);
        }
    }
    const int64_t stated = WavpackGetNumSamples64(context.get());
    survey.cutShort = stated >= 0 && survey.frames < stated;
    survey.damaged =
        WavpackGetNumErrors(context.get()) > 0 || !startsAtTheStart || (stated >= 0 && survey.frames > stated);
    Md5::Digest statedDigest{};
    if (md5 && md5->IsValid() && !survey.cutShort && WavpackGetMD5Sum(context.get(), statedDigest.data()))
        survey.damaged = survey.damaged || md5->Finish() != statedDigest;
    return survey;
}

class LWavPackSource final : public LDecodingSource {
public:
    // `surveyedState` is that of the file before the survey began.
    LWavPackSource(std::string path, WavpackContext& context, const Layout& layout, const Survey& survey,
                   bool checksMd5, std::optional<FileState> surveyedState)
        : LDecodingSource(int(WavpackGetSampleRate(&context)), WavpackGetNumChannels(&context),
                          MaxAmplitudeOf(layout.format)),
          m_path(std::move(path)), m_layout(layout), m_survey(survey),
          m_lossy(!(WavpackGetMode(&context) & MODE_LOSSLESS)), m_checksMd5(checksMd5), m_surveyedState(surveyedState)
    {}

    int64_t GetLength() const override { return m_survey.frames; }

    // The survey made the checks; they are made again only where the file has changed since.
    SoundCheck CheckWholeFile(LTaskContext& task) override
    {
        if (!IsUsable())
            return SoundCheck::Failed;
        std::optional<Survey> survey = m_survey;
        if (!m_surveyedState || GetFileState(m_path) != m_surveyedState)
            survey = SurveyFile(m_path, m_layout, m_checksMd5);
        if (task.IsCancelled())
            return SoundCheck::Cancelled;
        if (survey && !survey->damaged && !survey->cutShort && survey->frames == m_survey.frames)
            return SoundCheck::Passed;
        // A file that gives another length is not the one that was measured.
        SetState(survey && !survey->damaged && !survey->cutShort ? SoundState::CannotOpen : SoundState::Corrupt);
        return SoundCheck::Failed;
    }

    bool Query(SoundQuery query, int64_t& value) override
    {
        if (query != SoundQuery::LossyPartOnly)
            return false;
        value = m_lossy ? 1 : 0;
        return true;
    }

private:
    int64_t Decode(int64_t first, float* out, int64_t frames) override
    {
        // Opened by the first read, so that a long list of waiting tracks holds no descriptors.
        if (!m_context) {
            m_context = OpenContext(m_path);
            m_next = 0;
        }
        if (m_context && first != m_next && WavpackSeekSample64(m_context.get(), first))
            m_next = first;
        if (!m_context || first != m_next) {
            SetState(SoundState::CannotOpen); // it is not the file that was measured
            return 0;
        }
        m_samples.resize(size_t(frames) * GetChannels());
        const uint32_t decoded = WavpackUnpackSamples(m_context.get(), m_samples.data(), uint32_t(frames));
        if (decoded == 0 || WavpackGetNumErrors(m_context.get()) > 0) {
            SetState(SoundState::Corrupt);
            return 0;
        }
        m_next += decoded;
        Pack(m_samples.data(), size_t(decoded) * GetChannels(), m_layout.bytes, m_bytes);
        PcmToFloatSamples(m_layout.format, out, m_bytes.data(), size_t(decoded) * GetChannels());
        if (m_survey.cutShort && m_next >= GetLength())
            SetState(SoundState::Corrupt);
        return decoded;
    }

    std::string m_path;
    Layout m_layout;
    Survey m_survey;
    bool m_lossy;
    bool m_checksMd5;
    std::optional<FileState> m_surveyedState;
    WavPackContext m_context;
    int64_t m_next = 0;
    std::vector<int32_t> m_samples;
    LByteBuffer m_bytes;
};

bool StartsAsWavPack(const std::string& path)
{
    LBufferedFileReader file(path);
    return AsText(file.ReadBytes(4)) == "wvpk";
}

} // namespace

LSoundSource OpenWavPackFile(const std::string& path)
{
    if (!StartsAsWavPack(path))
        return LSoundSource::MakeNull(SoundState::NothingOpened);
    // A correction file holds no sound of its own: it is read beside the hybrid file that it belongs to.
    if (HasExtension(path, ".wvc"))
        return LSoundSource::MakeNull(SoundState::UnknownFormat);
    const WavPackContext context = OpenContext(path);
    if (!context)
        return LSoundSource::MakeNull(SoundState::Corrupt);
    const std::optional<Layout> layout = ChooseLayout(*context);
    if (!layout)
        return LSoundSource::MakeNull(SoundState::UnsupportedCodec);
    // The MD5 is that of the whole samples, and of DSD where the file holds that.
    const int mode = WavpackGetMode(context.get());
    const bool checksMd5 =
        (mode & MODE_MD5) && (mode & MODE_LOSSLESS) && !(WavpackGetQualifyMode(context.get()) & QMODE_DSD_AUDIO);
    const std::optional<FileState> state = GetFileState(path);
    const std::optional<Survey> survey = SurveyFile(path, *layout, checksMd5);
    if (!survey || survey->damaged || survey->frames == 0)
        return LSoundSource::MakeNull(SoundState::Corrupt);
    return LSoundSource::Make<LWavPackSource>(path, *context, *layout, *survey, checksMd5, state);
}

std::string FindDamagedCorrectionFile(const std::string& path)
{
    const std::string correction = path + "c";
    if (!IsRegularFile(correction))
        return {};
    const WavPackContext alone = OpenContext(path, false);
    const std::optional<Layout> layout = alone ? ChooseLayout(*alone) : std::nullopt;
    // The digest that the file states is that of the whole sound, which the lossy part alone does not give.
    const std::optional<Survey> survey = layout ? SurveyFile(path, *layout, false, false) : std::nullopt;
    return survey && !survey->damaged && !survey->cutShort && survey->frames > 0 ? correction : std::string();
}

} // namespace tolvane
