// The subtitle tracks of a container that libavformat writes.
#pragma once

#include "codec/ffmpeg.h"
#include "video/output/subtitle_track.h"

#include <functional>

namespace tolvane {

class LibavTextStreams {
public:
    using PacketSink = std::function<bool(const LMediaPacket& packet, int stream)>;

    // Adds a stream for each track of a kind that the container can hold. The tracks must outlive this object.
    LibavTextStreams(AVFormatContext& container, const AVCodecParameters& video, SubtitleTracks& tracks);

    // Each event that has started by then, once. False when the sink refuses one.
    bool WriteDueTextItems(int64_t timeMs, const PacketSink& write);

private:
    struct SubtitleStreamEntry {
        size_t track;
        int stream;
        CodecContext bitmapEncoder; // a text is its own packet
    };

    void AddTextStream(AVFormatContext& container, const AVCodecParameters& video, size_t trackIndex);

    SubtitleTracks& m_tracks;
    std::vector<SubtitleStreamEntry> m_entries;
};

} // namespace tolvane
