#include "audio/writers/mp3_writer.h"

#include "audio/encoders/mp3_encoder.h"
#include "base/file.h"

namespace tolvane {
namespace {

class LMp3FileWriter final : public LSoundWriterBase {
public:
    LMp3FileWriter(const std::string& path, const Mp3EncoderSettings& settings, int sampleRate, int channels)
        : LSoundWriterBase(sampleRate, channels),
          m_encoder(LMp3Encoder::Create(settings, sampleRate, channels, LMp3Encoder::Output::File))
    {
        if (m_encoder)
            m_file = FileWriter(path);
        if (m_file.IsOpen())
            LockFileWithRetry(m_file.GetDescriptor(), LockKind::Shared, 0); // only a sign to others
        else
            SetFailed();
    }

    ~LMp3FileWriter() override { Close(); }

    int GetStorageError() const override { return m_file.Error(); }

private:
    bool WriteBlock(const float* samples, int64_t frames) override { return Store(m_encoder->Encode(samples, frames)); }

    bool Finish() override
    {
        if (!m_file.IsOpen())
            return false;
        const bool complete = Store(m_encoder->Flush()) && m_file.WriteAt(0, m_encoder->InfoFrame());
        return m_file.Close() && complete;
    }

    bool Store(std::optional<ByteSpan> bytes) { return bytes && m_file.Write(*bytes); }

    std::optional<LMp3Encoder> m_encoder;
    FileWriter m_file;
};

} // namespace

LSoundWriter CreateMp3FileWriter(const std::string& path, const Mp3EncoderSettings& settings, int sampleRate,
                                 int channels)
{
    return LSoundWriter::Make<LMp3FileWriter>(path, settings, sampleRate, std::min(channels, 2));
}

} // namespace tolvane
