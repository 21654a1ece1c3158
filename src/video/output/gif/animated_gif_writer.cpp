/*
 * Encodes each frame as it comes but holds it back until the next frame or Close gives its end
 * time. The constructor writes the signature; the first held frame brings the logical screen and
 * the loop block with it, so the screen's size and global colours are that frame's. Close writes
 * out the last held frame and then the trailer.
 */
#include "video/output/gif/animated_gif_writer.h"

namespace tolvane {
namespace {

// No later frame ends the last one, so it is given 1000 ms, which is 100 delay units.
constexpr int64_t kLastFrameMs = 1000;
constexpr int64_t kDelayUnitMs = 10;

constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kHasColorTable = 0x80;

// GIF89a, sections 18 and 19.
void WriteLogicalScreen(ByteWriter& out, const GifFrameParts& frame)
{
    constexpr uint8_t kEightBitPrimaries = 0x70;
    out.U16Le(frame.size.width);
    out.U16Le(frame.size.height);
    // The low three bits hold the table's size as a power of two, less one: 8 colour bits give
    // 0xF7 and stand for 256 entries.
    out.U8(kHasColorTable | kEightBitPrimaries | (frame.colorBits - 1));
    out.U8(0); // background
    out.U8(0); // pixel aspect
    out.Bytes(frame.colorTable);
}

void WriteLoopExtension(ByteWriter& out)
{
    constexpr std::string_view kApplication = "NETSCAPE2.0";
    out.U8(kExtensionIntroducer);
    out.U8(0xFF);
    out.U8(kApplication.size());
    out.Text(kApplication);
    out.U8(3);    // size of the sub-block
    out.U8(1);    // its kind: a loop count
    out.U16Le(0); // for ever
    out.U8(0);
}

// Section 23.
void WriteGraphicControl(ByteWriter& out, int64_t delay)
{
    out.U8(kExtensionIntroducer);
    out.U8(0xF9);
    out.U8(4); // size of the block
    out.U8(0); // no disposal, no transparency
    // The field has 16 bits: a time that goes back gives 0, and a delay beyond 655.35 s is cut to
    // that.
    out.U16Le(std::clamp<int64_t>(delay, 0, UINT16_MAX));
    out.U8(0); // transparent index
    out.U8(0);
}

// Sections 20 to 22.
void WriteImage(ByteWriter& out, const GifFrameParts& frame, bool withLocalTable)
{
    out.Text(",");
    out.U16Le(0); // left
    out.U16Le(0); // top
    out.U16Le(frame.size.width);
    out.U16Le(frame.size.height);
    out.U8(withLocalTable ? kHasColorTable | (frame.colorBits - 1) : 0);
    if (withLocalTable)
        out.Bytes(frame.colorTable);
    out.Bytes(frame.imageData);
}

} // namespace

LAnimatedGifWriter::LAnimatedGifWriter(const LVideoStreamFormat& format, const std::string& path)
    : LVideoWriterBase(format), m_file(path)
{
    LImageFormat& image = m_format.image;
    if (!IsPackedRgbFormat(image.pixelFormat))
        image.Resize(ImagePixelFormat::Bgra, image.width, image.height);
    if (!m_file.Write(AsBytes("GIF89a")))
        SetError(VideoError::Unusable);
}

bool LAnimatedGifWriter::WriteFrame(LVideoFrame& frame)
{
    if (!WritePendingFrame(frame.GetTime()))
        return SetError(VideoError::Unusable);
    m_pending = EncodeGifFrame(frame.GetImage());
    m_pendingTime = frame.GetTime();
    return m_pending || SetError(VideoError::Unusable);
}

bool LAnimatedGifWriter::Close()
{
    if (m_file.IsOpen() && WritePendingFrame(m_pendingTime + kLastFrameMs))
        m_file.Write(AsBytes(";"));
    return m_file.Close() && !IsFailed();
}

// Frames at 0, 33, 67 and 100 ms get delays of 3, 3 and 4 units, which add up to the full 100 ms.
bool LAnimatedGifWriter::WritePendingFrame(int64_t endTime)
{
    if (!m_pending)
        return true;
    ByteWriter out;
    if (m_isFirstFrame) {
        WriteLogicalScreen(out, *m_pending);
        WriteLoopExtension(out);
    }
    // The times are rounded, not their difference, or the animation would run ahead.
    WriteGraphicControl(out, endTime / kDelayUnitMs - m_pendingTime / kDelayUnitMs);
    // The first image relies on the global table just written, so the flag may change only after
    // this call.
    WriteImage(out, *m_pending, !m_isFirstFrame);
    m_isFirstFrame = false;
    m_pending.reset();
    return m_file.Write(out.Data());
}

} // namespace tolvane
