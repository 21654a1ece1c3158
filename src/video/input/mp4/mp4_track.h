// One track of an MP4 or QuickTime file, as its "trak" box describes it.
#pragma once

#include "base/bytes.h"
#include "base/rational.h"
#include "video/input/mp4/mp4_sample_table.h"
#include "video/input/video_stream.h"

#include <array>

namespace tolvane {

enum class Mp4TrackKind { Other, Video, Sound };

enum class Mp4VideoCodec : uint8_t {
    Unknown = 0,
    H264 = 1,
    MotionJpeg = 9,
    Mpeg4 = 11,
    Mpeg2 = 12,
    Hevc = 20,
    Vp9 = 22,
    Av1 = 23,
    H263 = 24,
    ProRes = 26,
};

enum class Mp4AudioCodec : uint8_t {
    Unknown = 0,
    Mp3 = 1,
    Aac = 2,
    Pcm = 6,
    MpegLayer1Or2 = 7,
    Ac3 = 8,
    AmrNb = 9,
    MpegAudio = 11, // of a layer that only the samples tell
    Float32 = 12,
    Float64 = 13,
    ULaw = 14,
    ALaw = 15,
};

struct Mp4VideoInfo {
    Mp4VideoCodec codec = Mp4VideoCodec::Unknown;
    int width = 0;
    int height = 0;
    LRational pixelAspect;
    FieldOrder fieldOrder = FieldOrder::Progressive;
};

struct Mp4AudioInfo {
    Mp4AudioCodec codec = Mp4AudioCodec::Unknown;
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    bool isBigEndian = false;
    bool isFloat = false;
    bool isSigned = true;

    // 0 for compressed sound.
    uint32_t GetBytesPerFrame() const;
};

// a, b, u, c, d, v, x, y, w: u, v and w in 2.30 fixed point, the others in 16.16.
using Mp4Matrix = std::array<int32_t, 9>;

struct LMp4Track {
    struct Edit {
        static constexpr int64_t kEmpty = -1;

        int64_t duration;  // in the movie's timescale
        int64_t mediaTime; // or kEmpty
    };

    Mp4TrackKind kind = Mp4TrackKind::Other;
    uint32_t id = 0;
    uint64_t duration = 0; // in the movie's timescale
    Mp4Matrix matrix = {};
    std::vector<Edit> edits;

    uint32_t timescale = 0;
    uint64_t mediaDuration = 0;
    mp4::SampleTableBoxes tables;

    Mp4VideoInfo video;
    Mp4AudioInfo audio;
    LByteBuffer codecConfig;
};

namespace mp4 {

// A box that is damaged ends its level; what was read before it is kept.
LMp4Track ParseTrack(ByteSpan trak);

Mp4Matrix ReadMatrix(ByteReader& in);

} // namespace mp4
} // namespace tolvane
