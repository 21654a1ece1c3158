// The packets of one stream of a file, through FFmpeg's demultiplexers.
//
// The video and the sound of a file each have an input of their own. So neither has to queue the other's packets,
// whichever is read faster or ends sooner, and they can be used from different threads.
#pragma once

#include "base/file.h"
#include "video/input/damage.h"
#include "video/input/reader/time_line.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tolvane {

class MediaInput {
public:
    // Null when FFmpeg cannot read the file. An MP4 or MOV file may be read as if it had no edit list.
    static std::unique_ptr<MediaInput> Open(const std::string& path, bool ignoreEditLists = false);

    MediaInput(std::string path, InputFormatPtr file, bool ignoreEditLists);

    // A seek may replace these two.
    AVFormatContext& GetFile() const { return *m_file; }
    AVStream& GetStream() const { return *m_file->streams[m_streamIndex]; }

    const TimeLine& GetTimeLine() const { return m_timeLine; }

    // Once, before reading. The index of the sound that goes with a video stream, or -1.
    void SelectStream(int index);
    int GetCompanionStream() const { return m_companion; }

    // The stream's next packet that has data, placed on the time line. False at the end and on a read error.
    bool ReadPacket(AVPacket& packet);

    // Reads the next packet into `packet` and hands it to the decoder, which is told of the end after the last: then
    // false. A packet of zeros in a stream of coded frames (HasCodedFrames) is damage, and is not handed on, unless it
    // may be the codec's silence (MayCodeSilenceAsZeros); so is one of PCM or the like, or such silence, whose zeros
    // run on into a packet of zeros of coded frames, one that the decoder refuses, and bytes that were passed over
    // before it. Damage goes into `damage` at the packet's place on the caller's clock.
    bool FeedDecoder(const CodecContext& decoder, AVPacket& packet, bool codedFrames, DamagedStretches& damage,
                     const std::function<int64_t(const AVPacket&)>& placeOf);

    // Makes the next packet a key frame that is not shown after the time, or else the stream's first packet.
    bool SeekBefore(int64_t timeUs);

    // Whether reading on from one time reaches the other at least as soon as a seek would.
    bool IsReachedByReading(int64_t fromUs, int64_t toUs) const;

    // Where the packets of any stream read so far end, on the file's own clock from its start; nothing where streams
    // that are not wanted are not read.
    std::optional<int64_t> GetFurthestEndUs() const
    {
        return m_readsByIndex ? std::nullopt : std::optional(m_furthestEndUs);
    }

    // A transport or program stream: one that is cut anywhere reads as a shorter one.
    bool StatesNoLength() const;

    // Once the packets are spent: whether the file ends in zeros past its last packet, as a download client leaves
    // the part of a file that never came, or before the size that its own header states.
    bool IsUnfinished();

private:
    bool TrySeek(int64_t positionUs, int64_t latestUs);
    bool Rewind();
    bool IsWatched(const AVStream& stream) const;
    void NoteBytes(const AVPacket& packet);
    void NoteEnd(const AVPacket& packet, const AVStream& stream);
    bool IsPastZeros(const AVPacket& packet) const;
    bool AdjoinsBlankCodedPacket(const AVPacket& packet);
    void AlignWithIndex(AVPacket& packet, const AVStream& stream);
    void KeepEditStarts(AVPacket& packet) const;
    void ForgetPositions();
    LBufferedFileReader& GetBytes();

    std::string m_path;
    InputFormatPtr m_file;
    bool m_ignoreEditLists;
    TimeLine m_timeLine;
    int m_streamIndex = -1;
    int m_companion = -1;
    bool m_readsByIndex = false; // so that the positions of its packets tell nothing
    bool m_watchAll = false;
    std::vector<bool> m_watched; // the streams whose packets go on the time line

    // By the positions of the packets of every stream, in bytes: what has been read, and where the last one starts.
    std::optional<int64_t> m_readTo;
    int64_t m_lastPacketAt = -1;
    int64_t m_lastPacketEnd = -1; // were its data in one piece
    int64_t m_furthestEndUs = 0;
    std::optional<int64_t> m_zerosFrom;   // where zeros were passed over that the selected stream has not yet passed
    bool m_followsZeros = false;          // its last packet came after them
    int64_t m_pastZerosAt = -1;           // where the first packet after them lies
    bool m_sharesPlaceAfterZeros = false; // its last packet lies there too, as others of an Ogg page do
    std::optional<bool> m_isUnfinished;
    std::vector<bool> m_toAlign; // the streams whose next packet past `m_alignFrom` is looked up in the index
    int64_t m_alignFrom = 0;
    std::map<int, int64_t> m_indexShift;        // by stream, in its time base
    std::map<int, int64_t> m_editStarts;        // by stream, in its time base: where it starts, as its edits say
    std::optional<LBufferedFileReader> m_bytes; // opened when they are looked into
    PacketPtr m_pending = MakePacket();         // the key frame that a seek has found
    std::optional<int64_t> m_lastFedAt;         // where the last packet handed to the decoder lies
};

} // namespace tolvane
