// Writes a DVD-Video program stream from MPEG-2 pictures, AC-3 frames and sub-picture units.
//
// Each key picture opens a VOBU, whose NAV pack is complete enough for the file to play; the DVD author adds the cells
// and the search pointers afterwards. The clocks of the packs bring every picture and every sound frame into a
// player's buffers before it is decoded, and never more than those hold. Only a last group of pictures that is too
// short for a VOBU joins the one before. A long stream goes on in further part files beside the first, named by the
// settings' mask.
#pragma once

#include "video/output/dvd/vob_packs.h"
#include "video/output/movie_output_file.h"
#include "video/output/stages.h"
#include "video/output/video_output_settings.h"

#include <deque>

namespace tolvane {

// The file that follows that part, beside it. Empty when the settings' mask names only one file.
std::optional<std::string> NextVobPartPath(const std::string& path, const VobOutputSettings& settings, int part);

class LVobMuxer final : public LMuxer {
public:
    // The file is open, and outlives the multiplexer. Finish closes it.
    LVobMuxer(LMovieOutputFile& file, const LVideoOutputSettings& settings);
    ~LVobMuxer() override;

    int AddVideoStream(const LVideoStreamFormat&) override { return kDiscVideoStream; }
    int AddAudioStream(const AudioStreamParams&) override { return kDiscAudioStream; }
    bool Start() override { return m_file.IsOpen() && m_file.Ok(); }

    // Sound may come ahead of its time: it waits for the pictures. A sub-picture needs no times: it is shown with the
    // latest picture.
    bool WritePacket(const LMediaPacket& packet, int stream) override;
    bool Finish() override;

private:
    struct Vobu {
        vob::NavInfo nav;
        ByteWriter packs; // the first is room for the NAV pack
        bool hasVideo = false;

        uint32_t PackCount() const { return uint32_t(packs.Size() / vob::kPackBytes); }
    };

    // The bytes of an elementary stream that are in no pack yet.
    class PendingBytes {
    public:
        void Append(ByteSpan bytes);
        ByteSpan Take(size_t count); // at most; they last until the next Append
        size_t Size() const { return m_bytes.size() - m_front; }

        // Counted from the start of the stream.
        int64_t Begin() const { return m_taken; }
        int64_t End() const { return m_taken + int64_t(Size()); }

    private:
        LByteBuffer m_bytes;
        size_t m_front = 0;
        int64_t m_taken = 0;
    };

    struct AudioFrame {
        int64_t position;
        int64_t pts;
    };

    enum class Packs { FullOnly, All };

    void AddPicture(const LMediaPacket& packet);
    void WriteVideoPacks(Packs which);
    void MakeRoomInVideoBuffer(size_t bytes);
    bool IsPendingVideoDueBy(int64_t clock) const;
    void RaiseClock(int64_t clock);
    int64_t GetAudioPackTime() const; // of the next
    void WriteDueAudioPacks(int64_t clock);
    void WriteAudioPack();
    void WriteRemainingAudioPacks();
    void WriteSubpicturePacks(ByteSpan unit, int track);
    void WritePack(const pes::Header& header, ByteSpan prefix, ByteSpan payload);

    void OpenVobu(int64_t startTime);
    void StoreVobu(Vobu& vobu, bool isLast);
    void StoreLastVobus();
    void PatchEndTimes(int64_t endTime);
    void SplitIfLarge(int64_t endTime);

    LMovieOutputFile& m_file;
    VobOutputSettings m_settings;
    int64_t m_timeOffset; // added to every time stamp; all times here are in ticks
    int64_t m_clock = 0;  // of the next pack

    PendingBytes m_video;
    pes::Header m_videoHeader;           // of the next video pack
    std::deque<int64_t> m_referenceEnds; // of the I and P pictures among the pending bytes
    struct Decode {
        int64_t due;   // by when the picture's bytes must have come in
        int64_t taken; // by when the decoder has surely taken them out of its buffer
        int64_t end;   // of its bytes in the stream
    };
    std::deque<Decode> m_decodes; // of the pictures that the decoder has not taken yet
    int64_t m_decodedEnd = 0;
    int64_t m_pictureCount = 0;
    int64_t m_latestPictureTime;

    PendingBytes m_audio;
    std::deque<AudioFrame> m_audioFrames; // those that end among the pending bytes

    std::optional<Vobu> m_current;
    std::optional<Vobu> m_previous; // kept back until it is known whether the current one joins it
    uint32_t m_storedPacks = 0;
    uint32_t m_lastStoredLength = 0;

    int m_part = 1;
    std::vector<uint64_t> m_navPositions; // in this part
    bool m_finished = false;
};

} // namespace tolvane
