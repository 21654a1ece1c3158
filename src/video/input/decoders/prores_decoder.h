// Our own decoder of ProRes 422 and 4444 (SMPTE RDD 36). It gives Bgra frames, always by BT.709.
#pragma once

#include "video/input/decoders/prores_picture.h"
#include "video/input/decoders/video_decoder.h"

namespace tolvane {

class LProResDecoder final : public LVideoDecoder {
public:
    ImagePixelFormat GetPixelFormat() const override { return ImagePixelFormat::Bgra; }
    bool SendPacket(const LMediaPacket& packet) override;
    bool ReceiveFrame(LVideoFrame& frame) override;
    void Reset() override;
    FieldOrder GetFieldOrder() const override { return m_fieldOrder; }

private:
    prores::Planes m_planes;
    LVideoFrame m_frame;
    bool m_framePending = false;
    FieldOrder m_fieldOrder = FieldOrder::Progressive;
};

} // namespace tolvane
