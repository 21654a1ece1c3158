/*
 * Opens a Creative Voice file by walking its blocks once, and decodes their sound on demand.
 * OpenVocFile checks the header, has ReadLayout gather the blocks with the rate, codec and
 * channels that hold for the whole file, and hands these and the open file to LVocSoundSource. Its
 * Decode finds the block that a frame lies in, then fills in silence, reads PCM straight from the
 * file, or takes ADPCM from a block decoded whole. ADPCM goes on from block to block, so the
 * source keeps the decoder state before each block it has reached, and the levels of the latest
 * one.
 */
#include "audio/readers/voc_reader.h"

#include "audio/sources/sample_conversion.h"
#include "base/file.h"

namespace tolvane {
namespace {

constexpr size_t kFileHeaderBytes = 26;
constexpr size_t kBlockHeaderBytes = 4;
// The fields of a NewSound block, 4 + 1 + 1 + 2 + 4 bytes, so that one read covers the header and
// fields of a block of any type.
constexpr size_t kLongestFields = 12;
// Counts blocks of sound and silence only, and a repeated block once.
constexpr size_t kMaxBlocks = 49;
constexpr uint64_t kStrayTailBytes = 16;
constexpr float kNewSoundAmplitude = 524272.0f;

// A type without a name here is stepped over by its size.
enum class BlockType : uint8_t {
    End = 0,
    Sound = 1,
    Continuation = 2,
    Silence = 3,
    RepeatStart = 6,
    RepeatEnd = 7,
    Extended = 8,
    NewSound = 9,
};

struct VocBlock {
    BlockType type = BlockType::Sound;
    uint64_t offset = 0;
    int64_t size = 0; // bytes, or samples of silence
    // Times in a row that this block is heard, from the RepeatStart before it.
    int64_t plays = 1;
    int64_t frames = 0;            // of one play
    bool startsWithLevels = false; // of ADPCM
};

struct VocLayout {
    int sampleRate = 0; // the first block that gives a rate or a codec fixes it
    std::optional<int> codec;
    int channels = 1;
    float maxAmplitude = kIntegerAmplitude;
    std::vector<VocBlock> blocks;
    bool cut = false; // a block of sound states more bytes than the file holds

    // A rate of 0 counts as none, and leaves the choice to a later block.
    void OfferRate(int64_t rate) { sampleRate = sampleRate != 0 ? sampleRate : static_cast<int>(rate); }
    // The divisor comes from one byte, so at least 1 is divided by: 165 gives 1000000 / 91 = 10989
    // Hz.
    void OfferDivisor(int divisor) { OfferRate(1'000'000 / (256 - divisor)); }
    void OfferCodec(int offered) { codec = codec.value_or(offered); }
};

// Leaves the reader just behind the fields, which ReadLayout takes as the start of the sound.
void ReadBlockFields(BlockType type, ByteReader& in, VocLayout& layout, VocBlock& block)
{
    if (type == BlockType::Sound) {
        layout.OfferDivisor(in.U8());
        layout.OfferCodec(in.U8());
    } else if (type == BlockType::Silence) {
        // Stated less one: 999 is a silence of 1000 samples.
        block.size = in.U16Le() + 1;
        layout.OfferDivisor(in.U8());
    } else if (type == BlockType::RepeatStart) {
        // The plays after the first are stated, so 2 makes 3 plays; even 0xFFFF makes 65536, which
        // keeps the length finite.
        block.plays = in.U16Le() + 1;
    } else if (type == BlockType::RepeatEnd) {
        block.plays = 1;
    } else if (type == BlockType::Extended) {
        const int timeConstant = in.U16Le();
        layout.OfferCodec(in.U8());
        layout.channels = in.U8() + 1;
        // The time constant covers all channels together, so their count must be read first: 59732
        // in stereo gives 256000000 / (2 * 5804) = 22053 Hz.
        layout.OfferRate(256'000'000 / (layout.channels * (65536 - timeConstant)));
    } else if (type == BlockType::NewSound) {
        layout.OfferRate(in.U32Le());
        in.Skip(1); // bits per sample, which the codec implies
        layout.channels = in.U8();
        layout.OfferCodec(in.U16Le());
        in.Skip(4);
        layout.maxAmplitude = kNewSoundAmplitude;
    }
}

// Stops as soon as there are too many blocks.
VocLayout ReadLayout(LBufferedFileReader& file)
{
    VocLayout layout;
    // One block serves the whole walk, so that the plays set by a RepeatStart carry over to the
    // blocks up to its RepeatEnd.
    VocBlock block;
    const uint64_t fileSize = file.Size();
    const LByteBuffer lastByte = file.ReadBytesAt(fileSize - std::min<uint64_t>(fileSize, 1), 1);
    const bool endsInTerminator = lastByte.size() == 1 && lastByte[0] == uint8_t(BlockType::End);
    // Goes on to one block above the limit, by which OpenVocFile knows that there are too many.
    for (uint64_t offset = kFileHeaderBytes; layout.blocks.size() <= kMaxBlocks;) {
        // sox states 8 bytes fewer for a block of 16-bit sound than it writes before the terminator, which are then
        // no block, and no sound that sox reads.
        if (!layout.blocks.empty() && endsInTerminator && fileSize - std::min(offset, fileSize) < kStrayTailBytes)
            break;
        const LByteBuffer bytes = file.ReadBytesAt(offset, kBlockHeaderBytes + kLongestFields);
        ByteReader in(bytes);
        block.type = static_cast<BlockType>(in.U8());
        const uint32_t size = in.U24Le();
        // A RepeatEnd has no body, so only there is a size of 0 no end of the walk.
        if (!in.Ok() || block.type == BlockType::End || (size == 0 && block.type != BlockType::RepeatEnd))
            break;
        const bool hasData = block.type == BlockType::Sound || block.type == BlockType::Continuation ||
                             block.type == BlockType::NewSound;
        ReadBlockFields(block.type, in, layout, block);
        block.offset = offset + in.Position();
        offset += kBlockHeaderBytes + size;
        // Set before the check below can leave the loop, so that a sound cut within its fields
        // counts as cut too.
        layout.cut = layout.cut || (hasData && offset > fileSize);
        // Fields longer than the block end the walk: a Sound of size 1 would start its data at
        // byte 6 and end at byte 5, and the size below would wrap.
        if (!in.Ok() || block.offset > offset)
            break;

        if (hasData)
            block.size = static_cast<int64_t>(std::min(offset, fileSize) - block.offset);
        if (hasData || block.type == BlockType::Silence)
            layout.blocks.push_back(block);
    }
    return layout;
}

struct AdpcmScheme {
    std::vector<int> codeBits; // the codes of one byte, the highest first; each starts with its sign
    // Added to the channel's shift: with 2, a magnitude of 1 moves the level by 4 at least.
    int extraShift = 0;
    // From this magnitude up, a code makes the next step larger.
    int leastRaisingMagnitude = 1;
};

// A codec is either of the two.
struct VocCodec {
    // Where this is set, the scheme is not used.
    std::optional<PcmFormat> pcm;
    AdpcmScheme adpcm;
};

std::optional<VocCodec> FindCodec(int number)
{
    switch (number) {
    case 0:
        return VocCodec{PcmFormat::U8};
    case 1:
        return VocCodec{.adpcm = {{4, 4}, 0, 5}};
    case 2:
        return VocCodec{.adpcm = {{3, 3, 2}, 0, 1}};
    case 3:
        return VocCodec{.adpcm = {{2, 2, 2, 2}, 2, 1}};
    case 4:
        return VocCodec{PcmFormat::S16Le};
    case 6:
        return VocCodec{PcmFormat::ALaw};
    case 7:
        return VocCodec{PcmFormat::ULaw};
    default:
        return std::nullopt;
    }
}

struct AdpcmChannel {
    int level = 128;
    int shift = 0;

    // The code may still have the bits of earlier codes above its own, which the masks drop. With
    // 4 bits, 0xD is a sign and a magnitude of 5: a level of 128 falls to 123 at shift 0, and the
    // shift becomes 1 for the next code.
    uint8_t Decode(const AdpcmScheme& scheme, int code, int bits)
    {
        const int sign = 1 << (bits - 1);
        const int magnitude = code & (sign - 1);
        const int change = magnitude << (shift + scheme.extraShift);
        level = std::clamp(level + (code & sign ? -change : change), 0, 255);
        shift = std::clamp(shift + (magnitude >= scheme.leastRaisingMagnitude) - (magnitude == 0), 0, 3);
        return static_cast<uint8_t>(level);
    }
};

class LVocSoundSource final : public LDecodingSource {
public:
    LVocSoundSource(LBufferedFileReader file, const VocLayout& layout, VocCodec codec)
        : LDecodingSource(layout.sampleRate, layout.channels, layout.maxAmplitude), m_file(std::move(file)),
          m_codec(std::move(codec)), m_blocks(layout.blocks), m_statesBefore(1, AdpcmState(GetChannels()))
    {
        // The sound starts from the level of each channel, which is its first frame too. The blocks after it go on
        // from where the one before them ended.
        const auto first = std::ranges::find_if(
            m_blocks, [](const VocBlock& block) { return block.type != BlockType::Silence && block.size > 0; });
        if (first != m_blocks.end())
            first->startsWithLevels = true;
        // Only after the mark above, since CountFrames counts the starting levels as one frame.
        for (VocBlock& block : m_blocks) {
            block.frames = CountFrames(block);
            m_length += block.frames * block.plays;
        }
    }

    int64_t GetLength() const override { return m_length; }

private:
    using AdpcmState = std::vector<AdpcmChannel>;

    // In mono with 4-bit codes, 101 bytes make 1 + 100 * 2 = 201 frames in the block that starts
    // with a level, and 202 in another. Without the early return, a starting block too small for
    // one byte per channel would get a negative count.
    int64_t CountFrames(const VocBlock& block) const
    {
        const int64_t perChannel = block.size / GetChannels();
        if (block.type == BlockType::Silence || perChannel == 0)
            return perChannel;
        if (m_codec.pcm)
            return perChannel / BytesPerSample(*m_codec.pcm);
        const int64_t codes = std::ssize(m_codec.adpcm.codeBits);
        return block.startsWithLevels ? 1 + (perChannel - 1) * codes : perChannel * codes;
    }

    // The first frame must lie below the length, or the search runs past the blocks. With 100
    // frames played 3 times, frame 250 is frame 50 of the third play, and at most 50 frames are
    // returned: a call never crosses the end of a play. Empty blocks are passed over, so the
    // remainder never divides by 0.
    int64_t Decode(int64_t first, float* out, int64_t frames) override
    {
        size_t index = 0;
        for (; first >= m_blocks[index].frames * m_blocks[index].plays; ++index)
            first -= m_blocks[index].frames * m_blocks[index].plays;
        const VocBlock& block = m_blocks[index];
        first %= block.frames;
        frames = std::min(frames, block.frames - first);

        const size_t count = frames * GetChannels();
        if (block.type == BlockType::Silence) {
            std::fill_n(out, count, 0.0f);
        } else if (m_codec.pcm) {
            const size_t sampleBytes = BytesPerSample(*m_codec.pcm);
            const LByteBuffer bytes = ReadData(block.offset + first * GetChannels() * sampleBytes, count * sampleBytes);
            PcmToFloatSamples(*m_codec.pcm, out, bytes.data(), count);
        } else {
            const uint8_t* levels = Levels(index).data() + first * GetChannels();
            PcmToFloatSamples(PcmFormat::U8, out, levels, count);
        }
        return frames;
    }

    LByteBuffer ReadData(uint64_t offset, size_t count)
    {
        // Has the full count even when the read fails, so callers may index it regardless.
        LByteBuffer bytes(count);
        m_file.Seek(offset);
        if (!m_file.ReadExactly(bytes))
            SetState(SoundState::CannotOpen);
        return bytes;
    }

    // ADPCM cannot be entered in the middle, so a block is decoded whole, after those that it continues.
    const LByteBuffer& Levels(size_t index)
    {
        // Decoding the last block whose starting state is known adds the state for the next: a
        // first jump to block 3 decodes 0, 1 and 2 here.
        while (m_statesBefore.size() <= index)
            DecodeAdpcmBlock(m_statesBefore.size() - 1);
        // Further plays of the same block are served without decoding it again.
        if (m_decodedBlock != index)
            DecodeAdpcmBlock(index);
        return m_levels;
    }

    void DecodeAdpcmBlock(size_t index)
    {
        const VocBlock& block = m_blocks[index];
        // A copy, so that a block decoded again later starts from the same state. Silence passes
        // it on unchanged.
        AdpcmState state = m_statesBefore[index];
        if (block.type != BlockType::Silence && block.frames > 0) {
            // Whole frames only: of 7 bytes in stereo 6 are read, which keeps the channels even
            // and the output within m_levels.
            const LByteBuffer bytes = ReadData(block.offset, block.size / GetChannels() * GetChannels());
            m_levels.resize(block.frames * GetChannels());
            for (int channel = 0; channel < GetChannels(); ++channel)
                DecodeAdpcmChannel(bytes, block.startsWithLevels, channel, state[channel]);
        }
        m_decodedBlock = index;
        if (m_statesBefore.size() == index + 1)
            m_statesBefore.push_back(state);
    }

    // Channels alternate by byte in the file but by sample in the output: in stereo with 4-bit
    // codes, byte 0 fills places 0 and 2, and byte 1 places 1 and 3.
    void DecodeAdpcmChannel(ByteSpan bytes, bool hasReference, size_t channel, AdpcmChannel& state)
    {
        const size_t stride = GetChannels();
        size_t in = channel;
        size_t out = channel;
        if (hasReference) {
            // The byte is a level as it stands, and the shift starts again from 0.
            state = {.level = m_levels[out] = bytes[in]};
            in += stride;
            out += stride;
        }
        for (; in < bytes.size(); in += stride) {
            int unread = 8;
            for (const int bits : m_codec.adpcm.codeBits) {
                // For codes of 3, 3 and 2 bits, the byte is shifted down by 5, 2 and 0.
                unread -= bits;
                m_levels[out] = state.Decode(m_codec.adpcm, bytes[in] >> unread, bits);
                out += stride;
            }
        }
    }

    LBufferedFileReader m_file;
    VocCodec m_codec;
    std::vector<VocBlock> m_blocks;
    int64_t m_length = 0;
    std::vector<AdpcmState> m_statesBefore; // for each block, as far as they are known
    // The block whose levels m_levels holds, unless that block is silent or empty, for which
    // Decode does not ask.
    std::optional<size_t> m_decodedBlock;
    LByteBuffer m_levels;
};

bool IsRcaHeader(ByteSpan header)
{
    // The size is checked first, since substr throws when it starts past the end.
    return header.size() >= kFileHeaderBytes && AsText(header).substr(6).starts_with("_VOC_File");
}

} // namespace

LSoundSource OpenVocFile(const std::string& path)
{
    LBufferedFileReader file(path);
    if (!file.IsOpen())
        return LSoundSource::MakeNull(SoundState::CannotOpen);
    constexpr std::string_view kMark = "Creative Voice File";
    const LByteBuffer header = file.ReadBytes(kFileHeaderBytes);
    const std::string_view text = AsText(header);
    // A file of another kind is left to the other readers; one of this kind that ends before its sound is damaged.
    if (header.size() < kFileHeaderBytes) {
        // The text is cut to the length of the mark, so a header that ends within the mark and one
        // that ends after it both count as a start.
        const bool isStart = !text.empty() && kMark.starts_with(text.substr(0, kMark.size()));
        return LSoundSource::MakeNull(isStart ? SoundState::Corrupt : SoundState::UnknownFormat);
    }
    // Comes before the check of the mark, which would make it UnknownFormat.
    if (IsRcaHeader(header))
        return LSoundSource::MakeNull(SoundState::UnsupportedCodec);
    if (!text.starts_with(kMark))
        return LSoundSource::MakeNull(SoundState::UnknownFormat);

    const VocLayout layout = ReadLayout(file);
    if (layout.blocks.empty() || layout.cut)
        return LSoundSource::MakeNull(SoundState::Corrupt);
    if (layout.blocks.size() > kMaxBlocks)
        return LSoundSource::MakeNull(SoundState::TooManyBlocks);
    // Blocks that name no codec, such as silence alone, are taken as 8-bit PCM.
    const std::optional<VocCodec> codec = FindCodec(layout.codec.value_or(0));
    if (!codec)
        return LSoundSource::MakeNull(SoundState::UnsupportedCodec);
    return LSoundSource::Make<LVocSoundSource>(std::move(file), layout, *codec);
}

bool IsRcaVocFile(const std::string& path)
{
    LBufferedFileReader file(path);
    return IsRcaHeader(file.ReadBytes(kFileHeaderBytes));
}

} // namespace tolvane
