/*
 * Reads the 24-byte header of a Sun audio file and makes a PCM source of the sound that starts at
 * the stated offset. The magic settles the byte order of both the header fields and the samples.
 * The encoding is looked up only after the other fields have passed their checks, so a damaged
 * header is Corrupt rather than UnsupportedCodec.
 */
#include "audio/readers/au_reader.h"

#include "audio/readers/pcm_file_source.h"

namespace tolvane {
namespace {

constexpr size_t kHeaderBytes = 24;
constexpr uint32_t kUnknownSize = 0xFFFFFFFF;

struct Encoding {
    uint32_t number;
    PcmFormat bigEndian;
    PcmFormat littleEndian;
};

constexpr Encoding kEncodings[] = {
    {1, PcmFormat::ULaw, PcmFormat::ULaw},           {2, PcmFormat::S8, PcmFormat::S8},
    {3, PcmFormat::S16Be, PcmFormat::S16Le},         {4, PcmFormat::S24Be, PcmFormat::S24Le},
    {5, PcmFormat::S32Be, PcmFormat::S32Le},         {6, PcmFormat::Float32Be, PcmFormat::Float32Le},
    {7, PcmFormat::Float64Be, PcmFormat::Float64Le}, {27, PcmFormat::ALaw, PcmFormat::ALaw},
};

} // namespace

LSoundSource OpenSunAuFile(const std::string& path)
{
    LBufferedFileReader file(path);
    const LByteBuffer header = file.ReadBytes(kHeaderBytes);
    ByteReader in(header);
    const std::string_view magic = in.Text(4);
    const bool isBlockFile = magic == "dns.";
    if (!file.IsOpen())
        return LSoundSource::MakeNull(SoundState::CannotOpen);
    if (magic != ".snd" && !isBlockFile)
        return LSoundSource::MakeNull(SoundState::UnknownFormat);
    // Each call takes the next four bytes, so the calls below must keep the order of the header.
    const auto field = [&] { return isBlockFile ? in.U32Le() : in.U32Be(); };
    const uint32_t offset = field();
    const uint32_t size = field();
    const uint32_t encoding = field();
    const uint32_t sampleRate = field();
    const uint32_t channels = field();
    // The rate must fit an int, and 0 channels would make the frame size below a zero divisor.
    if (!in.Ok() || offset < kHeaderBytes || sampleRate == 0 || sampleRate > INT32_MAX || channels == 0 ||
        channels > kMaxSoundChannels)
        return LSoundSource::MakeNull(SoundState::Corrupt);

    const auto known = std::ranges::find(kEncodings, encoding, &Encoding::number);
    if (known == std::end(kEncodings))
        return LSoundSource::MakeNull(SoundState::UnsupportedCodec);
    const PcmFormat format = isBlockFile ? known->littleEndian : known->bigEndian;
    if (isBlockFile || size == kUnknownSize)
        return MakePcmFileSource(std::move(file), format, int(sampleRate), int(channels), {{offset}}, false);

    // A last frame that lacks a byte or two loses no sound.
    const uint64_t frameBytes = uint64_t(BytesPerSample(format)) * channels;
    // An offset past the end of the file gives 0 here, where a plain subtraction would wrap.
    const uint64_t held = file.Size() - std::min<uint64_t>(file.Size(), offset);
    // For 16-bit stereo, at 4 bytes a frame, 1002 bytes stated and 1000 held are both 250 frames,
    // so nothing is cut; 996 held are 249, which is a cut.
    const bool isCut = held / frameBytes < size / frameBytes;
    return MakePcmFileSource(std::move(file), format, int(sampleRate), int(channels), {{offset, size}}, isCut);
}

} // namespace tolvane
