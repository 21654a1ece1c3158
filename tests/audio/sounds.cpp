/*
 * Makes sounds for tests and turns them back into numbers that can be compared. Samples lie
 * interleaved in one vector, so a frame is a run of one value per channel. They come from a
 * computed sine, from a source read through Seek and Read, or from a file that ffmpeg decodes. The
 * files come from ffmpeg too, except that the tag with a picture is put together byte by byte in
 * front of its content.
 */
#include "tests/audio/sounds.h"

#include "audio/sources/sample_conversion.h"
#include "base/descriptor.h"
#include "tests/support/files.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <numbers>

namespace tolvane::test {
namespace {

class SamplesSource final : public LDecodingSource {
public:
    SamplesSource(Samples samples, int sampleRate, int channels, float maxAmplitude)
        : LDecodingSource(sampleRate, channels, maxAmplitude), m_samples(std::move(samples))
    {}

    int64_t GetLength() const override { return std::ssize(m_samples) / GetChannels(); }

private:
    int64_t Decode(int64_t first, float* out, int64_t frames) override
    {
        // Does no bounds check of its own, so the caller has to keep first and frames within
        // GetLength().
        std::copy_n(&m_samples[first * GetChannels()], frames * GetChannels(), out);
        return frames;
    }

    Samples m_samples;
};

template <class Sample>
std::vector<Sample> Decode(const std::string& path, const std::string& format)
{
    // The "file:" prefix keeps ffmpeg from taking a colon in the path for the end of a protocol
    // name.
    const std::string bytes = RunTool({"ffmpeg", "-v", "error", "-i", "file:" + path, "-f", format, "-"});
    std::vector<Sample> samples(bytes.size() / sizeof(Sample));
    std::copy_n(bytes.data(), samples.size() * sizeof(Sample), reinterpret_cast<char*>(samples.data()));
    return samples;
}

} // namespace

Samples Sine(double hertz, int sampleRate, int64_t frames, int channels, float amplitude)
{
    Samples samples;
    for (int64_t frame = 0; frame < frames; ++frame) {
        const double phase = 2 * std::numbers::pi * hertz * static_cast<double>(frame) / sampleRate;
        samples.insert(samples.end(), channels, static_cast<float>(amplitude * std::sin(phase)));
    }
    return samples;
}

LSoundSource MemorySource(Samples samples, int sampleRate, int channels, float maxAmplitude)
{
    return LSoundSource::Make<SamplesSource>(std::move(samples), sampleRate, channels, maxAmplitude);
}

Samples ReadFrames(const LSoundSource& source, int64_t first, int64_t frames)
{
    // NaN equals nothing, itself included, so a sample that Read leaves unwritten fails a
    // comparison instead of passing for silence.
    Samples samples(frames * source->GetChannels(), NAN);
    source->Seek(first);
    source->Read(samples.data(), frames);
    return samples;
}

Samples ReadAllFrames(const LSoundSource& source)
{
    return ReadFrames(source, 0, source->GetLength());
}

std::vector<int16_t> ToInt16(const Samples& samples)
{
    std::vector<int16_t> converted(samples.size());
    FloatToInt16Samples(converted.data(), samples.data(), samples.size());
    return converted;
}

double SignalToNoise(const Samples& expected, const Samples& actual)
{
    double signal = 0;
    double noise = 0;
    for (size_t i = 0; i < std::min(expected.size(), actual.size()); ++i) {
        const double error = expected[i] - actual[i];
        signal += double{expected[i]} * expected[i];
        noise += error * error;
    }
    // Equal samples leave no noise and give infinity; two silent or empty inputs give NaN. An
    // error of a tenth of each sample gives 10 * log10(100) = 20.
    return 10 * std::log10(signal / noise);
}

std::string MakeSoundFile(const std::string& name, double seconds, const LStringList& options)
{
    const std::string sound = "aevalsrc=0.4*sin(2*PI*(300+40*t)*t)+0.01*random(0)|0.3*sin(2*PI*(700-30*t)*t):s=44100";
    LStringList command = {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", sound, "-t", FormatDouble(seconds, 3)};
    // Options between the input and the output path apply to the output, as "-t" does here.
    command.insert(command.end(), options.begin(), options.end());
    command.push_back(TestPath(name));
    RunTool(command);
    return TestPath(name);
}

void SyncSafe(ByteWriter& out, size_t value)
{
    // 200 is 1 * 128 + 72, so it becomes 00 00 01 48 in hex. Bits above the 28th are dropped, so a
    // size has to stay below 256 MiB.
    out.U32Be((value & 0x7F) | (value >> 7 & 0x7F) << 8 | (value >> 14 & 0x7F) << 16 | (value >> 21 & 0x7F) << 24);
}

std::string WriteWithPictureTag(const std::string& name, uint32_t pictureBytes, ByteSpan content)
{
    const auto frame = [](std::string_view id, std::string_view text) {
        ByteWriter out;
        out.Text(id);
        // Counts the encoding byte along with the text: 6 for "Cover".
        out.U32Be(static_cast<uint32_t>(text.size() + 1));
        out.U16Be(0);
        out.U8(0); // ISO-8859-1
        out.Text(text);
        return out.Take();
    };
    const LByteBuffer title = frame("TIT2", "Cover");
    const std::string_view pictureHead("\0image/jpeg\0\3\0", 14); // the encoding, type and description
    ByteWriter tail(frame("TPE1", "Painter"));
    // Taken before the content joins the tail, since the size covers the tag alone, without its
    // own 10-byte header: 16 + 10 + 14 + 18 bytes besides the picture.
    const size_t tagBytes = title.size() + 10 + pictureHead.size() + pictureBytes + tail.Data().size();
    tail.Bytes(content);

    ByteWriter head;
    head.Text("ID3");
    head.U8(3);
    head.U16Be(0);
    SyncSafe(head, tagBytes);
    head.Bytes(title);
    head.Text("APIC");
    head.U32Be(static_cast<uint32_t>(pictureHead.size() + pictureBytes));
    head.U16Be(0);
    head.Text(pictureHead);

    const std::string path = WriteTestFile(name, head.Data());
    // Opened without O_TRUNC, which would throw away the head just written.
    const Descriptor file(open(path.c_str(), O_WRONLY | O_CLOEXEC));
    EXPECT_TRUE(file && WriteAllAt(file.Get(), head.Data().size() + pictureBytes, tail.Data())); // after a hole
    return path;
}

Samples DecodeToFloat(const std::string& path)
{
    return Decode<float>(path, "f32le");
}

std::vector<int16_t> DecodeToInt16(const std::string& path)
{
    return Decode<int16_t>(path, "s16le");
}

} // namespace tolvane::test
