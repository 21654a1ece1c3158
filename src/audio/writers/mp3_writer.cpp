/*
 * Encodes pushed sound to MP3 and stores it between an ID3v2 tag and an ID3v1 tag. The constructor
 * writes the front tag, each block appends encoded bytes, and Finish adds the encoder's remainder
 * and the end tag before it goes back to write the info frame where the sound starts.
 */
#include "audio/writers/mp3_writer.h"

#include "audio/encoders/mp3_encoder.h"
#include "base/file.h"
#include "base/memory_shortage.h"

namespace tolvane {
namespace {

class LMp3FileWriter final : public LSoundWriterBase {
public:
    LMp3FileWriter(const std::string& path, const Mp3EncoderSettings& settings, int sampleRate, int channels,
                   const Id3TagFields& tags)
        : LSoundWriterBase(sampleRate, channels),
          m_encoder(LMp3Encoder::Create(settings, sampleRate, channels, LMp3Encoder::Output::File)),
          m_tagAtEnd(tags.IsEmpty() ? LByteBuffer() : MakeId3v1Tag(tags))
    {
        // Settings that the encoder refuses leave the path untouched. The writer has then failed,
        // so Write never reaches the missing encoder.
        if (m_encoder)
            m_file = FileWriter(path);
        if (m_file.IsOpen())
            LockFileWithRetry(m_file.GetDescriptor(), LockKind::Shared, 0); // only a sign to others
        else
            SetFailed();
        const LByteBuffer tagInFront = MakeId3v2Tag(tags);
        m_soundStart = tagInFront.size();
        if (m_file.IsOpen() && !m_file.Write(tagInFront))
            SetFailed();
    }

    // A destructor that ran out of memory would end the process: the file is then left unfinished, as a failed one.
    ~LMp3FileWriter() override
    {
        (void)RunsWithinMemory([this] { Close(); });
    }

    int GetStorageError() const override { return m_file.Error(); }

private:
    bool WriteBlock(const float* samples, int64_t frames) override { return Store(m_encoder->Encode(samples, frames)); }

    bool Finish() override
    {
        // Close calls this for a failed writer too. An open file implies an encoder, so this one
        // test covers both.
        if (!m_file.IsOpen())
            return false;
        // The order matters: the flushed frames belong before the end tag, and the info frame is
        // fetched after the flush, when the encoder has seen all the sound.
        const bool complete = Store(m_encoder->Flush()) && m_file.Write(m_tagAtEnd) &&
                              m_file.WriteAt(m_soundStart, m_encoder->InfoFrame());
        // The file is closed first, so that it happens whatever failed before.
        return m_file.Close() && complete;
    }

    // No bytes from the encoder means an error, unlike an empty span.
    bool Store(std::optional<ByteSpan> bytes) { return bytes && m_file.Write(*bytes); }

    std::optional<LMp3Encoder> m_encoder;
    LByteBuffer m_tagAtEnd;
    uint64_t m_soundStart = 0; // the ID3v2 tag comes first
    FileWriter m_file;
};

} // namespace

LSoundWriter CreateMp3FileWriter(const std::string& path, const Mp3EncoderSettings& settings, int sampleRate,
                                 int channels, const Id3TagFields& tags)
{
    return LSoundWriter::Make<LMp3FileWriter>(path, settings, sampleRate, std::min(channels, 2), tags);
}

} // namespace tolvane
