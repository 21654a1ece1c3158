// A file that exists, locked, while the program runs. One that is found unlocked was left by a run that crashed, hung
// or was killed.
#pragma once

#include "base/descriptor.h"

namespace tolvane {

class RunMarker {
public:
    RunMarker() = default;
    RunMarker(const RunMarker&) = delete;
    RunMarker& operator=(const RunMarker&) = delete;
    ~RunMarker() { Clear(); }

    // Sets this run's marker, or else removes a stale one. True if there was a stale one to be believed.
    bool DetectAbnormalTermination();

    // Removes this run's marker, and never that of another running instance.
    void Clear();

private:
    Descriptor m_file;
};

std::string GetRunMarkerPath();

// Removes a marker that no running instance holds. True if its record is to be believed.
bool RemoveStaleRunMarker();

} // namespace tolvane
