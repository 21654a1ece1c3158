/*
 * Sends packets to a decoder program and collects the samples it answers with. Write adds to
 * m_answersDue what the program owes, and Read waits for no more than that: one block per call in
 * the base class, the samples of all outstanding frames for AMR, whose stream has no length
 * prefixes.
 */
#include "audio/codec_programs/decoder_process.h"

#include "audio/codec_programs/codec_formats.h"

namespace tolvane {

bool LDecoderPipeProcess::Write(ByteSpan packet)
{
    if (packet.empty())
        return !IsFailed();
    ByteWriter block;
    block.U32Be(packet.size());
    block.Bytes(packet);
    ++m_answersDue;
    return m_pipe.Write(block.Data());
}

LByteBuffer LDecoderPipeProcess::Read()
{
    if (m_answersDue == 0)
        return {};
    --m_answersDue;
    return m_pipe.TakeBlock(std::endian::big, CodecPipe::Wait::Yes).value_or(LByteBuffer());
}

LAmrProcessDecoder::LAmrProcessDecoder() : LDecoderPipeProcess("amrdec2", {"-x", "-", "-"}, kAmrSampleRate, 1)
{
    m_pipe.Write(AsBytes(kAmrMagic));
}

bool LAmrProcessDecoder::Write(ByteSpan packet)
{
    size_t whole = 0;
    // Stopping at a frame boundary keeps the program in step, since it finds the next frame only
    // by the size of this one.
    while (whole < packet.size() && AmrFrameBytes(packet[whole]) <= packet.size() - whole) {
        whole += AmrFrameBytes(packet[whole]);
        ++m_answersDue;
    }
    return m_pipe.Write(packet.first(whole));
}

LByteBuffer LAmrProcessDecoder::Read()
{
    // Three frames due make 3 * 160 * 2 = 960 bytes. The count is cleared at once, so another Read
    // asks for 0 bytes and returns without waiting.
    return m_pipe.Take(std::exchange(m_answersDue, 0) * kAmrFrameSamples * sizeof(int16_t), CodecPipe::Wait::Yes);
}

LAacProcessDecoder::LAacProcessDecoder(int objectType, int sampleRate)
    : LDecoderPipeProcess("aacdec3", {"-s", IntToString(sampleRate), "-l", IntToString(objectType), "-d", "-w", "-"},
                          AacDecodedSampleRate(sampleRate), 2)
{}

} // namespace tolvane
