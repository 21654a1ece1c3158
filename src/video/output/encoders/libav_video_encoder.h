// Video encoding by libavcodec, from frames in planar YUV 4:2:0. By itself it encodes MPEG-4 Part 2; the other video
// encoders derive from it and differ in how they open their codec.
#pragma once

#include "video/output/stages.h"

struct AVCodecContext;

namespace tolvane {

class CodecContext;
class FFmpegOptions;

class LLibavVideoEncoder : public LVideoEncoder {
public:
    LLibavVideoEncoder();
    ~LLibavVideoEncoder() override;

    // With `configInContainer` the headers are in GetConfig and not in the stream.
    bool Open(const LVideoStreamFormat& format, bool configInContainer = false);
    bool IsOpen() const { return m_codec != nullptr; }

    // Of the packets; 0/1 until it is open. Each packet carries its time base to the multiplexer, so nothing asks.
    LRational GetTimeBase() const;

    bool EncodeFrame(LVideoFrame& frame) override;
    bool Flush() override;
    bool ReceivePacket(LMediaPacket& packet) override;
    bool IsFailed() const override { return m_failed; }
    ByteSpan GetConfig() const override;

protected:
    // A context for pictures of that format, to be completed and handed to OpenContext. False without the encoder.
    static CodecContext MakeContext(CodecId codec, const LVideoStreamFormat& format);

    bool OpenContext(CodecContext context, FFmpegOptions* options);
    // Null until it is open.
    AVCodecContext* GetContext() const;

    // Of the pictures that are coded as two fields.
    void SetFieldOrder(FieldOrder order) { m_fieldOrder = order; }

    // The lambda of the picture with that number in the order shown, counted from 0. That of the settings by default.
    virtual int ChoosePictureQuality(int64_t index);
    // Whether the picture shown at that time must begin a group of pictures. The codec's own choice by default.
    virtual bool StartsGroup(int64_t /*timeMs*/) { return false; }

private:
    struct Codec;

    std::unique_ptr<Codec> m_codec;
    FieldOrder m_fieldOrder = FieldOrder::Progressive;
    int64_t m_lastTime = -1;
    int64_t m_pictureCount = 0;
    bool m_flushing = false;
    bool m_failed = false;
};

} // namespace tolvane
