// The tags and markers of a sound file.
#pragma once

#include "base/task_context.h"
#include "base/text.h"

#include <set>

namespace tolvane {

// The names that mean the same in every format. Others follow the same pattern.
inline constexpr std::string_view kTagTitle = "TITLE";
inline constexpr std::string_view kTagArtist = "ARTIST";
inline constexpr std::string_view kTagAlbum = "ALBUM";
inline constexpr std::string_view kTagGenre = "GENRE";
inline constexpr std::string_view kTagComment = "COMMENT";
inline constexpr std::string_view kTagDate = "DATE";
inline constexpr std::string_view kTagTime = "TIME";
inline constexpr std::string_view kTagTrackNumber = "TRACKNUMBER";

enum class MarkerPositionType { Milliseconds = 0, Frames = 1 };

struct MarkerRecord {
    uint32_t id = 0;
    std::string name;
    int64_t position = 0;
    int64_t endPosition = 0;
    MarkerPositionType positionType = MarkerPositionType::Milliseconds;
    int sampleRate = 0;
};

// Everything, markers too, is a UTF-8 text under a name.
class LSoundMetadata {
public:
    // A name in a section is stored as "section/name". What was never set is empty.
    std::string Get(std::string_view name, std::string_view section = {}) const;
    void Set(std::string_view name, std::string_view value, std::string_view section = {});
    void SetIfEmpty(std::string_view name, std::string_view value);

    // Takes every entry of the other, replacing ours of the same name.
    void Overlay(const LSoundMetadata& other);

    const LStringMap& Tags() const { return m_tags; }

    // Ignores a marker that is there already, one in frames of another rate than SetMarkerSampleRate's, and those
    // past the 99 that a track could use.
    void AddMarker(const MarkerRecord& marker);
    // The readers keep a file's markers with its tags, though no disc carries them yet; this reads them back.
    std::vector<MarkerRecord> GetMarkers() const;
    uint32_t GetFreeMarkerId() const;
    void SetMarkerSampleRate(int sampleRate);
    void SetMarkerPositionType(MarkerPositionType type);

private:
    LStringMap m_tags;

    // What the markers in m_tags hold, for looking up: their names with their times in milliseconds, and their ids.
    std::set<std::pair<std::string, int64_t>> m_markerPlaces;
    std::set<uint32_t> m_markerIds;
};

// By the extension: our own readers for WAVE, MPEG audio, AIFF and the files with APEv2 tags, FFmpeg for the others.
// False when no tags could be read. Where the task is cancelled, or a signal ends the process, the reading stops
// soon after, however many tags the file holds, and the metadata keeps what was read before.
bool ReadSoundFileTags(LSoundMetadata& metadata, const std::string& path, LTaskContext& task);
bool ReadSoundFileTags(LSoundMetadata& metadata, const std::string& path);

} // namespace tolvane
