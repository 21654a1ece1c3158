/*
 * Keeps the tags and markers of a sound file as texts in one map, and picks the reader that fills
 * it by the file's extension. AddMarker writes each marker as a group of numbered entries beside
 * the tags and remembers its name, time and id in two sets, which serve only to find duplicates
 * and free ids. GetMarkers rebuilds the records from the texts alone. For markers in frames,
 * SetMarkerSampleRate has to come before AddMarker, which compares the rates.
 */
#include "audio/tags/sound_metadata.h"

#include "audio/sources/sound_time.h"
#include "audio/tags/aiff_tags.h"
#include "audio/tags/ape_tags.h"
#include "audio/tags/id3_reader.h"
#include "audio/tags/media_tags.h"
#include "audio/tags/wave_tags.h"
#include "base/format.h"
#include "base/path.h"

namespace tolvane {
namespace {

constexpr std::string_view kMarkerCount = "marker_count";
constexpr std::string_view kMarkerSampleRate = "marker_samplerate";
// A track of an audio CD has at most 99 index points, so no disc could ever carry more markers of one file: a few
// megabytes of cue points would otherwise be held as hundreds of thousands of entries.
constexpr size_t kMostMarkers = 99;

std::string Key(std::string_view name, std::string_view section)
{
    return section.empty() ? std::string(name) : FormatString("%s/%s", section, name);
}

// The numbers start at 0, so the first marker has "marker_0_id", "marker_0_name" and so on.
std::string MarkerKey(int index, std::string_view field)
{
    return FormatString("marker_%u_%s", index, field);
}

} // namespace

std::string LSoundMetadata::Get(std::string_view name, std::string_view section) const
{
    const auto entry = m_tags.find(Key(name, section));
    return entry != m_tags.end() ? entry->second : std::string();
}

void LSoundMetadata::Set(std::string_view name, std::string_view value, std::string_view section)
{
    m_tags[Key(name, section)] = value;
}

// An entry that was set to an empty text counts as a gap too, and an empty value never creates an
// entry.
void LSoundMetadata::SetIfEmpty(std::string_view name, std::string_view value)
{
    if (!value.empty() && Get(name).empty())
        Set(name, value);
}

void LSoundMetadata::Overlay(const LSoundMetadata& other)
{
    for (const auto& [name, value] : other.m_tags)
        m_tags[name] = value;
    // The sets are replaced, not merged, because the loop has just put the other's marker count
    // and numbered entries over ours. Without markers in the other, ours stay as they are.
    if (!other.m_markerIds.empty()) {
        m_markerPlaces = other.m_markerPlaces;
        m_markerIds = other.m_markerIds;
    }
}

void LSoundMetadata::AddMarker(const MarkerRecord& marker)
{
    if (m_markerPlaces.size() >= kMostMarkers)
        return;
    const bool inFrames = marker.positionType != MarkerPositionType::Milliseconds;
    // One rate is stored for all markers and GetMarkers gives it to each of them, so a position
    // counted at another rate would be read back as a wrong time.
    if (inFrames && marker.sampleRate != ParseInt(Get(kMarkerSampleRate)))
        return;
    const std::string name(CutUtf8(marker.name));
    // Duplicates are found by time and not by raw position, so a marker at frame 44100 of 44100 Hz
    // equals one of the same name at 1000 ms.
    const LSoundTime time = inFrames ? FramesToMilliseconds(marker.position, marker.sampleRate) : marker.position;
    if (!m_markerPlaces.emplace(name, time).second)
        return;
    m_markerIds.insert(marker.id);

    // The old count is the index of the new marker: with a count of 2 the entries become
    // "marker_2_..." and the count 3.
    const int index = ParseInt(Get(kMarkerCount));
    Set(MarkerKey(index, "id"), IntToString(marker.id));
    Set(MarkerKey(index, "name"), name);
    Set(MarkerKey(index, "pos"), IntToString(marker.position));
    Set(MarkerKey(index, "posend"), IntToString(marker.endPosition));
    Set(MarkerKey(index, "postype"), IntToString(static_cast<int>(marker.positionType)));
    Set(kMarkerCount, IntToString(index + 1));
}

std::vector<MarkerRecord> LSoundMetadata::GetMarkers() const
{
    std::vector<MarkerRecord> markers;
    const int count = ParseInt(Get(kMarkerCount));
    for (int index = 0; index < count; ++index) {
        const auto number = [&](std::string_view field) { return ParseNumber(Get(MarkerKey(index, field))); };
        markers.push_back({.id = static_cast<uint32_t>(number("id")),
                           .name = Get(MarkerKey(index, "name")),
                           .position = number("pos"),
                           .endPosition = number("posend"),
                           .positionType = static_cast<MarkerPositionType>(number("postype")),
                           .sampleRate = ParseInt(Get(kMarkerSampleRate))});
    }
    return markers;
}

uint32_t LSoundMetadata::GetFreeMarkerId() const
{
    // The ids are unique and sorted, so a lowest id of 1 and a highest equal to their number mean
    // 1 to n without a hole, and the search can start at the end. Ids 1, 2, 3 give 4 after one
    // step; ids 1, 3 fail the test, and the search from 1 gives 2. Without markers the answer is
    // 1.
    const bool withoutGaps =
        !m_markerIds.empty() && *m_markerIds.begin() == 1 && *m_markerIds.rbegin() == m_markerIds.size();
    uint32_t id = withoutGaps ? *m_markerIds.rbegin() : 1;
    while (m_markerIds.contains(id))
        ++id;
    return id;
}

void LSoundMetadata::SetMarkerSampleRate(int sampleRate)
{
    Set(kMarkerSampleRate, IntToString(sampleRate));
}

// This is one entry for the whole file. GetMarkers doesn't look at it but at the type stored with
// each marker.
void LSoundMetadata::SetMarkerPositionType(MarkerPositionType type)
{
    Set("marker_postype", IntToString(static_cast<int>(type)));
}

bool ReadSoundFileTags(LSoundMetadata& metadata, const std::string& path)
{
    LSilentTaskContext task;
    return ReadSoundFileTags(metadata, path, task);
}

bool ReadSoundFileTags(LSoundMetadata& metadata, const std::string& path, LTaskContext& task)
{
    if (HasAnyExtension(path, {".wav", ".wff"}))
        return ReadWaveTags(metadata, path);
    if (HasAnyExtension(path, {".mp1", ".mp2", ".mp3"})) {
        const bool hasId3 = ReadMp3FileTags(metadata, path, task);
        LBufferedFileReader file(path);
        // The APE tags stand first in the condition, as a found ID3 tag would otherwise keep them
        // from being read.
        return ReadApeTags(metadata, file, task) || hasId3;
    }
    if (HasAnyExtension(path, {".aif", ".aiff", ".aifc"}))
        return ReadAiffTags(metadata, path);
    // Their tags are those that MP3 files may have after the sound, which FFmpeg reads only with the pictures.
    if (HasAnyExtension(path, {".wv", ".ape", ".mpc"})) {
        LBufferedFileReader file(path);
        return ReadApeTags(metadata, file, task);
    }
    return ReadMediaFileTags(metadata, path, task);
}

} // namespace tolvane
