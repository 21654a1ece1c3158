/*
 * Resets the kernel's peak figure for this process, notes the resident size at that point, and
 * later reports how far the new peak lies above it.
 */
#include "tests/support/memory_peak.h"

#include "base/descriptor.h"
#include "base/format.h"
#include "base/text.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <fcntl.h>

namespace tolvane::test {
namespace {

// "VmRSS" now, "VmHWM" at the peak, in kibibytes.
uint64_t ReadMemoryFigure(std::string_view name)
{
    // The newline in front makes the name match only at the start of a line.
    return ParseNumber(SkipPast(ReadText("/proc/self/status"), FormatString("\n%s:", name)));
}

} // namespace

MemoryPeak::MemoryPeak()
{
    const Descriptor peak(open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC));
    EXPECT_TRUE(peak && WriteAll(peak.Get(), AsBytes("5")));
    m_startKiB = ReadMemoryFigure("VmRSS");
}

uint64_t MemoryPeak::GrowthBytes() const
{
    const uint64_t peakKiB = ReadMemoryFigure("VmHWM");
    // A start of 1000 and a peak of 1500 give 500 << 10 = 512000 bytes; a peak no higher than the
    // start gives 0 instead of wrapping round.
    return peakKiB > m_startKiB ? (peakKiB - m_startKiB) << 10 : 0;
}

} // namespace tolvane::test
