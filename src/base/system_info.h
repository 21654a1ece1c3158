// Facts about this machine and its user, and random numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tolvane {

// What can be had without swapping, within this process's limits of data and address space and its control group's.
uint64_t GetUsableMemory();
// Of the control group that /proc/self/cgroup lists, with the groups' folders below `mountFolder`.
uint64_t GetControlGroupRoom(std::string_view memberships, const std::string& mountFolder);
uint64_t GetFreeMemoryBytes();
uint64_t GetPhysicalMemory();

// Ask before allocating a size that a file dictates: above a megabyte, more than half of the usable memory is refused.
// A refusal counts among the failed allocations (base/memory_shortage.h).
bool CanAllocate(uint64_t bytes);

// The processors that this process may run on.
int GetProcessorCount();

std::string GetCpuBrandString();

// The kernel's, as three numbers: "6.1.0".
std::string GetSystemVersion();

// The user's language as two lower-case letters; "en" when the locale names none.
std::string GetLanguageCode();

// Not negative. Not for secrets.
int RandomInt();
bool RandomBit();

} // namespace tolvane
