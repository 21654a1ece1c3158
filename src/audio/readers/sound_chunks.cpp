#include "audio/readers/sound_chunks.h"

#include "audio/readers/riff.h"
#include "base/bytes.h"

#include <algorithm>

namespace tolvane {
namespace {

// Apple's Core Audio Format: a header of 8 bytes, then chunks of a type and a signed 64-bit size. Only the last, that
// of the sound, may leave its size open, as -1: it then runs to the end of the file.
bool AreCafChunksCut(LBufferedFileReader& file)
{
    constexpr uint64_t kFileHeaderBytes = 8;
    constexpr uint64_t kChunkHeaderBytes = 12;
    const uint64_t size = file.Size();
    for (uint64_t offset = kFileHeaderBytes; offset < size;) {
        const LByteBuffer header = file.ReadBytesAt(offset, kChunkHeaderBytes);
        if (header.size() < kChunkHeaderBytes)
            return true;
        ByteReader in(header);
        in.Skip(4);
        const auto stated = static_cast<int64_t>(in.U64Be());
        if (stated < 0)
            return false;
        if (uint64_t(stated) > size - offset - kChunkHeaderBytes)
            return true;
        offset += kChunkHeaderBytes + uint64_t(stated);
    }
    return false;
}

// EA IFF 85: a FORM of chunks of a name and a 32-bit size, each padded to an even length. The pad byte after the
// last may be missing, and what the form states of its own size is not believed: writers get it wrong, and the
// chunks tell where the sound is.
bool AreIffChunksCut(LBufferedFileReader& file)
{
    constexpr uint64_t kChunkHeaderBytes = 8;
    constexpr uint64_t kFormHeaderBytes = 12;
    const uint64_t size = file.Size();
    const LByteBuffer form = file.ReadBytesAt(0, kFormHeaderBytes);
    ByteReader in(form);
    if (in.Text(4) != "FORM")
        return false;
    const uint64_t formEnd = kChunkHeaderBytes + in.U32Be();
    if (!in.Ok())
        return true;
    for (uint64_t offset = kFormHeaderBytes; offset < std::min(formEnd, size);) {
        const LByteBuffer header = file.ReadBytesAt(offset, kChunkHeaderBytes);
        if (header.size() < kChunkHeaderBytes)
            return true;
        ByteReader chunk(header);
        chunk.Skip(4);
        const uint64_t stated = chunk.U32Be();
        if (stated > size - offset - kChunkHeaderBytes)
            return true;
        offset += kChunkHeaderBytes + stated + stated % 2;
    }
    return false;
}

// The header of 128 bytes of an AVR file counts the frames that follow it, of one or two channels.
bool AreAvrFramesCut(LBufferedFileReader& file)
{
    constexpr uint64_t kHeaderBytes = 128;
    const LByteBuffer header = file.ReadBytesAt(0, kHeaderBytes);
    ByteReader in(header);
    if (in.Text(4) != "2BIT")
        return false;
    in.Skip(8); // the name
    const uint64_t channels = in.U16Be() != 0 ? 2 : 1;
    const uint64_t bits = in.U16Be();
    in.Skip(10); // signed, looped, the MIDI note, and the rate after its kind
    const uint64_t frames = in.U32Be();
    if (!in.Ok() || header.size() < kHeaderBytes)
        return true;
    return frames * channels * ((bits + 7) / 8) > file.Size() - kHeaderBytes;
}

// A Creative Voice file of more blocks than our reader takes, as ffmpeg writes one for each packet: a header of 26
// bytes, then blocks of a type and a 24-bit size, up to one of type 0. A block of sound may not reach past the end;
// sox writes a few bytes more than it states before the last, which are no block.
bool AreVocBlocksCut(LBufferedFileReader& file)
{
    constexpr uint64_t kFileHeaderBytes = 26;
    constexpr uint64_t kBlockHeaderBytes = 4;
    constexpr uint64_t kStrayTailBytes = 16;
    constexpr uint8_t kEnd = 0;
    constexpr uint8_t kSoundTypes[] = {1, 2, 9}; // sound data, its continuation, and sound of a new format
    const uint64_t size = file.Size();
    const LByteBuffer last = file.ReadBytesAt(size - std::min<uint64_t>(size, 1), 1);
    const bool endsInTerminator = last.size() == 1 && last[0] == kEnd;
    for (uint64_t offset = kFileHeaderBytes; offset < size;) {
        if (endsInTerminator && size - offset < kStrayTailBytes)
            return false;
        const LByteBuffer header = file.ReadBytesAt(offset, kBlockHeaderBytes);
        ByteReader in(header);
        const uint8_t type = in.U8();
        const uint64_t stated = in.U24Le();
        const bool isSound = std::ranges::find(kSoundTypes, type) != std::end(kSoundTypes);
        if (type == kEnd || (!in.Ok() && !isSound))
            return false;
        if (!in.Ok() || stated > size - offset - kBlockHeaderBytes)
            return isSound;
        offset += kBlockHeaderBytes + stated;
    }
    return false;
}

// sox's own format: a header that states its size and the count of the 32-bit samples of all channels that follow
// it, in the byte order that its mark is written in. A writer that could not go back to it states 0.
bool AreSoxSamplesCut(LBufferedFileReader& file)
{
    constexpr uint64_t kSampleBytes = 4;
    const LByteBuffer header = file.ReadBytesAt(0, 16);
    ByteReader in(header);
    const std::string_view mark = in.Text(4);
    const bool littleEndian = mark == ".SoX";
    if (!littleEndian && mark != "XoS.")
        return false;
    const uint64_t headerBytes = littleEndian ? in.U32Le() : in.U32Be();
    const uint64_t samples = littleEndian ? in.U64Le() : in.U64Be();
    if (!in.Ok())
        return true;
    return samples != 0 && (headerBytes > file.Size() || samples > (file.Size() - headerBytes) / kSampleBytes);
}

// As our own reader of WAVE files judges them: a size that a streaming writer left open, or its placeholder for one,
// states nothing.
bool AreWaveSamplesCut(LBufferedFileReader& file)
{
    constexpr uint64_t kLeastOpenSize = 0xFFFFFF01;
    constexpr uint64_t kLeastPlaceholderSize = 0x7FFF0000;
    constexpr uint64_t kMostPlaceholderSize = 0x7FFFFFFF;
    std::optional<RiffChunk> data;
    VisitWaveChunks(file, [&](const RiffChunk& chunk) {
        if (chunk.id == "data")
            data = chunk;
        return !data;
    });
    if (!data)
        return StartsAsWaveFile(file);
    const bool statesSize =
        data->isWide || (data->statedSize != 0 && data->statedSize < kLeastOpenSize &&
                         (data->statedSize < kLeastPlaceholderSize || data->statedSize > kMostPlaceholderSize));
    // A last frame that lacks a byte or two loses no sound.
    const std::optional<WaveFormat> format = ReadWaveFormat(file);
    const uint64_t frameBytes = format ? uint64_t(std::max(1, format->blockAlign)) : 1;
    return statesSize && data->size / frameBytes < data->statedSize / frameBytes;
}

} // namespace

bool IsSoundFileCut(LBufferedFileReader& file, std::string_view container)
{
    if (container == "caf")
        return AreCafChunksCut(file);
    if (container == "iff")
        return AreIffChunksCut(file);
    if (container == "avr")
        return AreAvrFramesCut(file);
    if (container == "wav" || container == "w64")
        return AreWaveSamplesCut(file);
    if (container == "sox")
        return AreSoxSamplesCut(file);
    if (container == "voc")
        return AreVocBlocksCut(file);
    return false;
}

bool IsCutCafFile(LBufferedFileReader& file)
{
    return AsText(file.ReadBytesAt(0, 4)) == "caff" && AreCafChunksCut(file);
}

} // namespace tolvane
