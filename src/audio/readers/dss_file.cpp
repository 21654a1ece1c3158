/*
 * Decodes a dictation file block by block and writes the samples out as it goes. Once the header
 * is accepted and the quantiser tables are loaded, each 512-byte block goes to one decoder, which
 * swaps the bytes of its words and cuts the data into codec frames. A frame left unfinished by a
 * block waits in the decoder for the next, so the blocks must be passed in file order.
 */
#include "audio/readers/dss_file.h"

#include "audio/readers/dss_codec.h"
#include "base/file.h"
#include "base/path.h"
#include "services/components/components.h"

namespace tolvane {
namespace {

constexpr size_t kBlockBytes = 512;
constexpr size_t kBlockHeaderBytes = 6;
constexpr size_t kFrameCountOffset = 2;
constexpr size_t kModeOffset = 4;

std::optional<DssTables> LoadTables()
{
    const std::optional<std::string> path = FindComponent(kDssTablesComponent);
    const std::optional<std::string> text = path ? ReadTextFileUtf8(*path) : std::nullopt;
    return text ? ParseDssTables(*text) : std::nullopt;
}

// Finds the frames in the blocks, across whose ends they run.
class LDssDecoder {
public:
    explicit LDssDecoder(DssTables tables) : m_codec(std::move(tables)) {}

    int SampleRate() const { return m_codec.SampleRate(); }

    // Empty when the block is of an unknown mode.
    std::optional<std::vector<int16_t>> DecodeBlock(LByteBuffer block)
    {
        // Compared before SetMode replaces the old mode. A part kept from another mode could
        // exceed the new frame size, and the unsigned subtraction in FillFrame would wrap.
        if (block[kModeOffset] != m_codec.ModeNumber())
            m_frame.clear();
        if (!m_codec.SetMode(block[kModeOffset]))
            return std::nullopt;

        // The data is a run of little-endian words, whose high bits come first.
        for (size_t i = kBlockHeaderBytes; i < kBlockBytes; i += 2)
            std::swap(block[i], block[i + 1]);
        ByteReader data(ByteSpan(block).subspan(kBlockHeaderBytes));

        std::vector<int16_t> samples;
        // The frame carried over is completed first and does not use up the block's own count.
        if (!m_frame.empty())
            FillFrame(data, samples);
        for (int left = static_cast<int8_t>(block[kFrameCountOffset]); left > 0 && !data.AtEnd(); --left)
            FillFrame(data, samples);
        return samples;
    }

private:
    void FillFrame(ByteReader& data, std::vector<int16_t>& samples)
    {
        // Takes what the frame still lacks or what the block still has, whichever is less. If
        // frames had 40 bytes, the 506 data bytes would give 12 frames and leave 26 bytes, and the
        // next block would supply 14.
        const ByteSpan part = data.Bytes(std::min(m_codec.FrameBytes() - m_frame.size(), data.Remaining()));
        m_frame.insert(m_frame.end(), part.begin(), part.end());
        if (m_frame.size() == m_codec.FrameBytes()) {
            m_codec.DecodeFrame(m_frame, samples);
            m_frame.clear();
        }
    }

    DssCodec m_codec;
    LByteBuffer m_frame;
};

} // namespace

TaskResult DecodeDssFile(LTaskContext& task, AudioDecodeRequest& request)
{
    task.SetStatusText("Decoding DSS File", 0);
    task.SetStatusText(GetFileName(request.sourcePath), 1);

    LBufferedFileReader source(request.sourcePath);
    const LByteBuffer start = source.ReadBytes(4);
    ByteReader header(start);
    const auto headerBlocks = static_cast<int8_t>(header.U8());
    const std::string_view kind = header.Text(3);
    if (kind == "enc")
        return task.ErrorF("This file is encrypted");
    if (kind != "ds2" || headerBlocks <= 0)
        return TaskResult::Failed;

    std::optional<DssTables> tables = LoadTables();
    if (!tables)
        return task.ErrorF("DSS files cannot be decoded without the component \"%s\".", kDssTablesComponent);

    LDssDecoder decoder(std::move(*tables));
    FileWriter output(request.outputPath);
    // The header's length is in blocks: 3 puts the first data block at byte 1536.
    source.Seek(headerBlocks * kBlockBytes);
    // Zero stands for no block decoded yet, which the final result counts as failure.
    request.sampleRate = 0;
    for (LByteBuffer block(kBlockBytes); output.Ok() && source.ReadExactly(block);) {
        if (task.IsCancelled())
            return TaskResult::Cancelled;
        task.SetProgress(static_cast<double>(source.Tell()) / static_cast<double>(source.Size()));
        const std::optional<std::vector<int16_t>> samples = decoder.DecodeBlock(block);
        // An unknown mode ends the decoding, but the samples already written still count as a
        // result.
        if (!samples)
            break;
        output.Write(BytesOf(std::span(*samples)));
        request.sampleRate = decoder.SampleRate();
    }
    return output.Close() && source.Error() == 0 && request.sampleRate != 0 ? TaskResult::Done : TaskResult::Failed;
}

} // namespace tolvane
