// How far the resident memory of this process rises at its highest, as the kernel counts it.
#pragma once

#include <cstdint>

namespace tolvane::test {

class MemoryPeak {
public:
    MemoryPeak(); // the peak starts again from here
    uint64_t GrowthBytes() const;

private:
    uint64_t m_startKiB;
};

} // namespace tolvane::test
