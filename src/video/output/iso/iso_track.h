// What the MP4 and MOV multiplexers remember of a track until they describe it in the movie box.
#pragma once

#include "base/bytes.h"
#include "video/output/stages.h"

namespace tolvane {

enum class IsoMediaFlavor { Mp4, QuickTime };

// Times are in the track's time scale.
struct LIsoMediaSample {
    uint64_t offset = 0; // in the file
    int64_t decodingTime = 0;
    int32_t compositionOffset = 0;
    uint32_t size = 0;
    bool isSync = false;

    int64_t PresentationTime() const { return decodingTime + compositionOffset; }
};

struct LIsoMediaTrack {
    CodecId codec = CodecId::None;
    LByteBuffer config;
    int timeScale = 1;
    int sampleDuration = 0; // of the last sample, and of every sample of sound

    bool isAudio = false;
    LSize pictureSize;
    int channels = 0;
    int bitRate = 0; // the nominal one, in bit/s

    std::vector<LIsoMediaSample> samples;
    int64_t duration = 0;
};

// A box (ISO/IEC 14496-12, 4.2) that holds whatever is written while this object lives.
class IsoBox {
public:
    IsoBox(ByteWriter& out, std::string_view type) : m_out(out), m_start(out.Position())
    {
        out.U32Be(0);
        out.Text(type);
    }

    // A full box.
    IsoBox(ByteWriter& out, std::string_view type, int version, uint32_t flags = 0) : IsoBox(out, type)
    {
        out.U8(version);
        out.U24Be(flags);
    }

    IsoBox(const IsoBox&) = delete;
    IsoBox& operator=(const IsoBox&) = delete;
    ~IsoBox() { m_out.PatchU32Be(m_start, m_out.Position() - m_start); }

private:
    ByteWriter& m_out;
    size_t m_start;
};

} // namespace tolvane
