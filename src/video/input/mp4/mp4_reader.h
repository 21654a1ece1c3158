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

// It reports no errors: a file that cannot be read has no track, and a track whose samples are damaged ends early.
class LMp4Reader {
public:
    LMp4Reader(const std::string& path, Mp4TrackSelector selector);

    bool HasNoTrack() const { return m_track.kind == Mp4TrackKind::Other; }
    // The track was found, but its sample tables are missing, cut off or disagree, so that they cannot give its
    // samples: the reader then has no track, and the file is damaged.
    bool HasDamagedTrack() const { return m_damagedTrack; }
    bool IsFragmented() const { return m_fragmented; }
    // A track of sound or pictures whose times have no unit, or whose samples all last no time: nobody can tell when
    // its samples are due.
    bool HasUntimedTrack() const { return m_hasUntimedTrack; }

    const Mp4VideoInfo& GetVideo() const { return m_track.video; }
    const Mp4AudioInfo& GetAudio() const { return m_track.audio; }
    ByteSpan GetCodecConfig() const { return m_track.codecConfig; }
    uint32_t GetSampleCount() const { return m_samples.GetSampleCount(); }
    size_t GetEditCount() const { return m_track.edits.size(); }
    // Whether its edits together show more than twice what its media lasts, as a title that plays it once does not.
    bool ShowsItsMediaOverAndOver() const;

    int64_t GetDuration() const;    // of the movie as far as its track and first sound track go, in milliseconds
    int64_t GetAudioLength() const; // in frames
    double GetFrameRate() const;    // 0 when it is not known
    int GetRotation() const;        // clockwise, 0 to 360

    // Uncompressed sound comes many frames at a time. Samples that the edit list leaves out are read as well, for
    // the frames that refer to them, with times outside GetShownTimes().
    bool ReadPacket(LMediaPacket& packet);

    // The milliseconds from the first that the edit list shows to the end of what it shows; all when it has none.
    std::pair<int64_t, int64_t> GetShownTimes() const;

    // Both go to the key frame at or before the target.
    void SeekVideo(int64_t timeMs);
    void SeekAudio(int64_t frame);

    // In milliseconds, when the next key frame to be read ends; INT32_MAX when there is none.
    int64_t GetNextKeyFrameTime() const;

    // Whether ReadPacket() has met a sample that lies past the end of the file.
    bool IsCutShort() const { return m_cutShort; }

private:
    void ParseFile(Mp4TrackSelector selector);
    void ParseMovie(ByteSpan moov, Mp4TrackSelector selector);
    bool ParseMovieHeader(ByteReader in);
    bool ParseSegmentIndex(ByteReader in);
    void IdentifyMpegAudioLayer();
    void AlignFirstEdit();
    void IndexEdits();

    int64_t GetEditShift(int64_t presentationTime) const;
    int64_t GetStartDelayMs() const;
    void SeekTrack(int64_t time);

    LBufferedFileReader m_file;
    uint64_t m_fileSize = 0;

    uint32_t m_timescale = 0;
    uint64_t m_duration = 0;
    Mp4Matrix m_matrix = {};
    bool m_fragmented = false;
    bool m_hasUntimedTrack = false;
    bool m_damagedTrack = false;
    bool m_cutShort = false;

    LMp4Track m_track;
    mp4::SampleTable m_samples;

    // The edits that show something, each with where it ends on the movie's time line in the track's timescale.
    struct EditEnd {
        int64_t end;
        int64_t mediaTime;
    };
    std::vector<EditEnd> m_editEnds;
    int64_t m_shownLengthMs = 0;
    int64_t m_firstEditLate = 0; // how much later than its edit the first picture that it shows begins
    uint64_t m_nextSample = 0;
};

} // namespace tolvane
