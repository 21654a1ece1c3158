// Gathers the samples that a fragmented file lists in its "moof" boxes (ISO/IEC 14496-12, 8.8).
#pragma once

#include "video/input/mp4/mp4_track.h"

namespace tolvane::mp4 {

class FragmentScan {
public:
    explicit FragmentScan(uint32_t trackId) : m_trackId(trackId) {}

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

    uint32_t m_trackId;
    SampleTableBoxes m_tables;
    uint64_t m_endTime = 0;
};

} // namespace tolvane::mp4
