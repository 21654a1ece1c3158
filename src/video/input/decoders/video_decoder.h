// Turns the packets of our own MP4 reader into frames.
#pragma once

#include "codec/media_packet.h"
#include "video/input/video_frame.h"
#include "video/input/video_stream.h"

namespace tolvane {

// Send a packet, then receive frames until there is none, and so on.
class LVideoDecoder {
public:
    virtual ~LVideoDecoder() = default;

    virtual ImagePixelFormat GetPixelFormat() const = 0;

    // False when the packet cannot be decoded.
    virtual bool SendPacket(const LMediaPacket& packet) = 0;

    // Releases the frames that were held back for reordering.
    virtual void EndOfStream() {}

    virtual bool ReceiveFrame(LVideoFrame& frame) = 0;

    // Of the frame that was received last, as the stream codes it: its fields stay woven in the frame all the same.
    virtual FieldOrder GetFieldOrder() const { return FieldOrder::Progressive; }

    // Before a seek.
    virtual void Reset() = 0;
};

} // namespace tolvane
