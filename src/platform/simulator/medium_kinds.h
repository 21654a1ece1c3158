// The kinds of disc that the simulated recorder takes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tolvane::simulator {

// How a kind of disc is written.
// A DVD-RW in restricted overwrite is formatted for good, and written in place in blocks of 16 sectors.
enum class Family { ReadOnly, Cd, DvdDash, DvdPlusR, BluRayR, DvdPlusRw, RandomAccess, RestrictedOverwrite };

struct MediumKind {
    std::string_view name;
    uint16_t profile;
    Family family;
    uint32_t capacity; // in sectors
    bool rewritable;

    bool IsCd() const { return name.starts_with("CD"); }
    bool IsDvd() const { return name.find("DVD") != std::string_view::npos; } // HD DVD too
    bool IsOverwritable() const
    {
        return family == Family::DvdPlusRw || family == Family::RandomAccess || family == Family::RestrictedOverwrite;
    }
};

std::span<const MediumKind> AllMediumKinds();

// The format (MMC-5 6.5.4) that a rewritable disc of the family takes whole, with its parameter.
struct FormatType {
    uint8_t type;
    uint32_t parameter;
};
FormatType FormatTypeOf(Family family);

// Null for a name that is not known.
const MediumKind* FindMediumKind(std::string_view name);

} // namespace tolvane::simulator
