/*
 * Holds the fixed table of simulated disc kinds, finds a kind by its name, and gives the format
 * type for a family. The pointers and spans handed out refer to the table itself, which lives as
 * long as the program, so a Disc can keep a mere reference to its kind.
 */
#include "platform/simulator/medium_kinds.h"

#include "platform/simulator/disc.h"

#include <algorithm>

namespace tolvane::simulator {
namespace {

constexpr MediumKind kKinds[] = {
    {"BD-RE", 0x43, Family::RandomAccess, 11'826'176, true},
    {"BD-R", 0x41, Family::BluRayR, 12'219'392, false},
    {"BD-ROM", 0x40, Family::ReadOnly, 0, false},
    {"HD-DVD-RAM", 0x52, Family::RandomAccess, 9'765'632, true}, // 20 GB
    {"DVD+R DL", 0x2B, Family::DvdPlusR, 4'173'824, false},
    {"DVD+RW DL", 0x2A, Family::DvdPlusRw, 4'173'824, true},
    {"DVD+R", 0x1B, Family::DvdPlusR, 2'295'104, false},
    {"DVD+RW", 0x1A, Family::DvdPlusRw, 2'295'104, true},
    {"DVD-R DL", 0x15, Family::DvdDash, 4'171'712, false},
    {"DVD-RW", 0x14, Family::DvdDash, 2'298'496, true},
    {"DVD-RW RO", 0x13, Family::RestrictedOverwrite, 2'298'496, true},
    {"DVD-RAM", 0x12, Family::RandomAccess, 2'236'704, true},
    {"DVD-R", 0x11, Family::DvdDash, 2'298'496, false},
    {"DVD-ROM", 0x10, Family::ReadOnly, 0, false},
    {"CD-RW", 0x0A, Family::Cd, 359'849, true},
    {"CD-R", 0x09, Family::Cd, 359'849, false},
    {"CD-ROM", 0x08, Family::ReadOnly, 0, false},
};

} // namespace

std::span<const MediumKind> AllMediumKinds()
{
    return kKinds;
}

// Families without a case of their own, even those that are never formatted, get type 0x00 with
// the block size of 2048.
FormatType FormatTypeOf(Family family)
{
    constexpr uint32_t kEccBlock = 16; // sectors
    if (family == Family::DvdPlusRw)
        return {0x26, 0};
    return family == Family::RestrictedOverwrite ? FormatType{0x10, kEccBlock} : FormatType{0x00, uint32_t(kDataBlock)};
}

// The whole name must match, case included: "DVD+R" does not find "DVD+R DL".
const MediumKind* FindMediumKind(std::string_view name)
{
    const MediumKind* kind = std::ranges::find(kKinds, name, &MediumKind::name);
    return kind != std::end(kKinds) ? kind : nullptr;
}

} // namespace tolvane::simulator
