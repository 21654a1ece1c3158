// Gathers the samples that a fragmented file lists in its "moof" boxes (ISO/IEC 14496-12, 8.8).
#pragma once

#include "video/input/mp4/mp4_track.h"

namespace tolvane::mp4 {

class FragmentScan {
public:
    FragmentScan(uint32_t trackId, uint64_t fileSize) : m_trackId(trackId), m_fileSize(fileSize) {}

    // `fileOffset` is that of the box's header. False for a damaged box.
    bool AddFragment(ByteSpan moof, uint64_t fileOffset);

    // Replaces the track's tables and its duration, unless no sample was found.
    void ApplyTo(LMp4Track& track);

private:
    struct SampleDefaults {
        uint32_t duration = 0;
        uint32_t size = 0;
        uint32_t flags = 0;
    };

    bool AddTrackFragment(ByteSpan traf, uint64_t fileOffset);
    bool AddRun(ByteReader in, const SampleDefaults& defaults, uint64_t fileOffset);

    bool AdmitSamples(uint32_t count, size_t entryBytes, size_t entriesLeft, uint32_t defaultSize);
    void AddTime(uint32_t duration);

    uint32_t m_trackId;
    uint64_t m_fileSize;
    SampleTableBoxes m_tables;
    uint64_t m_dataBytes = 0;    // that the samples without listed sizes take
    uint64_t m_emptySamples = 0; // of those
    uint64_t m_endTime = 0;
};

} // namespace tolvane::mp4
