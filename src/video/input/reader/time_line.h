// Puts the packets of a file on one time line that starts at 0 and runs on where the file's own clock jumps, as it
// does in recordings of broadcasts and in files that were joined.
#pragma once

#include "codec/ffmpeg.h"

#include <map>
#include <optional>

namespace tolvane {

class TimeLine {
public:
    explicit TimeLine(const AVFormatContext& file);

    // Corrects the packet's times. Packets come in file order.
    void Place(AVPacket& packet, const AVStream& stream);

    // Forgets the packets so far, and with them the jumps.
    void Restart();

    int64_t ToFileTimeUs(int64_t timeUs) const { return timeUs + m_originUs.value_or(0); }
    int64_t GetLatestEndUs() const { return m_latestEndUs.value_or(0); }
    // Of one stream's last packet so far; 0 before any.
    int64_t GetEndUs(int streamIndex) const;
    bool HasJumped() const { return m_hasJumped; }

private:
    struct Track {
        int64_t offsetUs = 0;
        std::optional<int64_t> endUs; // of its last packet
        int64_t lastUs = 0;
    };

    bool IsJump(const Track& track, int64_t timeUs, bool inDecodingOrder) const;
    bool IsTooFarAhead(int64_t timeUs, int64_t expectedUs) const;
    void Rejoin(Track& track, int64_t fileTimeUs);

    bool m_mayJump;
    bool m_isMatroska;
    std::optional<int64_t> m_durationUs;
    std::optional<int64_t> m_originUs;

    std::map<int, Track> m_tracks;
    std::optional<int64_t> m_newestOffsetUs;
    std::optional<int64_t> m_latestEndUs; // of any track
    bool m_hasJumped = false;
};

} // namespace tolvane
