// Our own reader of MP4 and QuickTime files: gives the samples of one track as packets.
#pragma once

#include "base/file.h"
#include "codec/media_packet.h"
#include "video/input/mp4/mp4_track.h"

namespace tolvane {

struct Mp4TrackSelector {
    Mp4TrackKind kind;
    std::optional<uint32_t> id; // without one, the first track of the kind
};

// It reports no errors: a file that cannot be read has no track, and a damaged track ends early.
class LMp4Reader {
public:
    LMp4Reader(const std::string& path, Mp4TrackSelector selector);

    bool HasNoTrack() const { return m_track.kind == Mp4TrackKind::Other; }
    bool IsFragmented() const { return m_fragmented; }

    const Mp4VideoInfo& GetVideo() const { return m_track.video; }
    const Mp4AudioInfo& GetAudio() const { return m_track.audio; }
    ByteSpan GetCodecConfig() const { return m_track.codecConfig; }
    uint32_t GetSampleCount() const { return m_samples.GetSampleCount(); }

    int64_t GetDuration() const;    // of the movie, in milliseconds
    int64_t GetAudioLength() const; // in frames
    double GetFrameRate() const;    // 0 when it is not known
    int GetRotation() const;        // clockwise, 0 to 360

    // Uncompressed sound comes many frames at a time.
    bool ReadPacket(LMediaPacket& packet);

    // Both go to the key frame at or before the target.
    void SeekVideo(int64_t timeMs);
    void SeekAudio(int64_t frame);

    // In milliseconds, when the next key frame to be read ends; INT32_MAX when there is none.
    int64_t GetNextKeyFrameTime() const;

private:
    void ParseFile(Mp4TrackSelector selector);
    void ParseMovie(ByteSpan moov, Mp4TrackSelector selector);
    bool ParseMovieHeader(ByteReader in);
    bool ParseSegmentIndex(ByteReader in);
    void IdentifyMpegAudioLayer();

    int64_t GetEditShift(int64_t presentationTime) const;
    void SeekTrack(int64_t time);

    LBufferedFileReader m_file;
    uint64_t m_fileSize = 0;

    uint32_t m_timescale = 0;
    uint64_t m_duration = 0;
    Mp4Matrix m_matrix = {};
    bool m_fragmented = false;
    int64_t m_largestFirstMediaTimeMs = 0; // over all tracks: they are delayed by it together, and none is cut

    LMp4Track m_track;
    mp4::SampleTable m_samples;
    uint64_t m_nextSample = 0;
};

} // namespace tolvane
