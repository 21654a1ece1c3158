// The three stages that a movie file is made by: a video encoder, an audio encoder, and the multiplexer that takes
// the packets of both. Each is driven by one thread at a time.
#pragma once

#include "base/bytes.h"
#include "codec/codec_id.h"
#include "codec/media_packet.h"
#include "video/input/video_frame.h"
#include "video/input/video_stream.h"

#include <optional>

namespace tolvane {

// After each EncodeFrame, and after Flush, call ReceivePacket until it gives false.
class LVideoEncoder {
public:
    virtual ~LVideoEncoder() = default;

    // May keep the frame's pixels, as a SharedImage. A frame whose time does not advance is skipped, with true.
    virtual bool EncodeFrame(LVideoFrame& frame) = 0;
    virtual bool Flush() = 0; // ends the input
    virtual bool ReceivePacket(LMediaPacket& packet) = 0;

    // Tells a ReceivePacket that had nothing to give from one that failed.
    virtual bool IsFailed() const = 0;

    // The record that a container keeps in its header, if the encoder was opened for such a container.
    virtual ByteSpan GetConfig() const { return {}; }
};

// After each WriteSamples, and after EndOfInput, call ReceivePacket until it gives false.
class LAudioEncoder {
public:
    virtual ~LAudioEncoder() = default;

    virtual bool WriteSamples(const float* samples, int64_t frames) = 0; // interleaved
    virtual bool EndOfInput() = 0;
    virtual bool ReceivePacket(LMediaPacket& packet) = 0;

    virtual bool IsFailed() const { return false; }
    virtual ByteSpan GetConfig() const { return {}; }
};

struct AudioStreamParams {
    CodecId codec = CodecId::None;
    int sampleRate = 0;
    int channels = 0;
    int bitRate = 0; // in kbit/s
    bool configInContainer = false;
};

// Call in this order: add the streams, set their configurations, Start, write the packets in decoding order, Finish.
class LMuxer {
public:
    virtual ~LMuxer() = default;

    // Both give the stream's index for WritePacket, or a negative number.
    virtual int AddVideoStream(const LVideoStreamFormat& format) = 0;
    virtual int AddAudioStream(const AudioStreamParams& params) = 0;

    virtual void SetVideoConfig(ByteSpan /*config*/) {}
    virtual void SetAudioConfig(ByteSpan /*config*/) {}

    // A duration for the header to state in place of the measured one.
    void SetStreamValue(int64_t durationMs) { m_durationMs = durationMs; }

    virtual bool Start() = 0;

    // False for an empty packet, and once a write has failed.
    virtual bool WritePacket(const LMediaPacket& packet, int stream) = 0;

    // Completes the file, once. False when any write has failed.
    virtual bool Finish() = 0;

protected:
    std::optional<int64_t> m_durationMs;
};

// The stream indices of the DVD and Blu-ray multiplexers, which are fixed and need not be added.
inline constexpr int kDiscVideoStream = 1;
inline constexpr int kDiscAudioStream = 2;
inline constexpr int kDiscGraphicsStream = 3; // on DVD, sub-picture track i is this plus i

// The duration of a frame, with both terms in the range of MPEG's fields; 1/30 for a rate that is not positive.
LRational FrameRateToTimeBase(double frameRate);

} // namespace tolvane
