// The disc in a simulated drive, kept in the drive's folder.
#pragma once

#include "base/descriptor.h"
#include "platform/simulator/drive_folder.h"
#include "platform/simulator/medium_kinds.h"

#include <vector>

namespace tolvane::simulator {

inline constexpr size_t kDataBlock = 2048;
inline constexpr size_t kAudioBlock = 2352;
inline constexpr size_t kFormattedQSize = 16; // the Q sub-channel of a block, as READ CD gives it
inline constexpr int32_t kBlocksPerSecond = 75;
inline constexpr int32_t kTwoSeconds = 2 * kBlocksPerSecond;
inline constexpr int32_t kShortestCdTrack = 4 * kBlocksPerSecond;
inline constexpr int32_t kSessionGap = 11'400; // the lead-out, lead-in and pregap after a first session
inline constexpr size_t kMostCdTracks = 99;

// The control bits of an audio track, as its sub-channel Q and the table of contents carry them (IEC 60908).
inline constexpr uint8_t kPreEmphasis = 0x01;
inline constexpr uint8_t kCopyPermitted = 0x02;
inline constexpr uint8_t kFourChannels = 0x08;

struct Track {
    bool audio = false;
    int32_t pause = 0; // the blocks before the start that belong to this track
    int32_t start = 0;
    int32_t length = 0;
    uint8_t control = 0;          // of an audio track: pre-emphasis, copy permitted, four channels
    std::vector<int32_t> indexes; // where index 02 and those after it begin
    std::string isrc;             // of an audio track: the twelve characters of its recording code, or none

    int32_t End() const { return start + length; }
};

// The codes that a disc's sub-channel Q can carry: a catalogue number of 13 digits, and an ISRC of 12 characters.
bool IsCatalogueNumber(std::string_view text);
bool IsIsrc(std::string_view text);

class Disc {
public:
    Disc(DriveFolder folder, const MediumKind& kind);

    const MediumKind& Kind() const { return m_kind; }
    int32_t Capacity() const { return m_capacity; }
    const std::vector<Track>& Tracks() const { return m_tracks; }
    int SessionCount() const { return m_sessions; }
    bool IsFinished() const { return m_finished; }
    bool IsFormatted() const { return m_formatted; }
    bool IsProtected() const { return m_folder.Has(kProtectedMark); }
    LByteBuffer CdTextPacks() const;
    const std::string& Catalogue() const { return m_catalogue; } // the thirteen digits of its number, or none

    // The link blocks that end a data track on a recordable CD: they count as part of it, but cannot be read.
    int32_t RunOut(const Track& track) const { return m_kind.family == Family::Cd && !track.audio ? 2 : 0; }
    int32_t LeadOut() const { return m_tracks.empty() ? 0 : m_tracks.back().End() + RunOut(m_tracks.back()); }

    // False, all of these, when the files cannot be read or written.
    bool Read(bool audio, int32_t address, MutableByteSpan blocks);
    bool Write(bool audio, int32_t address, ByteSpan blocks);
    bool AddTrack(const Track& track);
    bool SetCdTextPacks(ByteSpan packs);
    void SetCatalogue(std::string catalogue) { m_catalogue = std::move(catalogue); }
    bool SetFinished(bool finished);
    bool Format();
    bool Blank();

private:
    void LoadCueFile();
    bool SaveCueFile() const;
    int FileFor(bool audio);
    uint64_t OffsetOf(bool audio, int32_t address) const;

    DriveFolder m_folder;
    const MediumKind& m_kind;
    int32_t m_capacity;
    bool m_finished = false;
    bool m_formatted = false;
    std::vector<Track> m_tracks;
    std::string m_catalogue;
    int32_t m_audioOrigin = 0; // the address of the audio file's first block, which is past a data track
    int32_t m_dataOrigin = 0;  // and of the data file's, which is past the music of a disc with a second session
    int m_sessions = 1;
    Descriptor m_data;
    Descriptor m_audio;
};

} // namespace tolvane::simulator
