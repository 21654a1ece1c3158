// The four programs that are offered as optional extras, and the counter that decides when.
#pragma once

#include "base/settings.h"
#include "services/suite/products.h"

#include <array>

namespace tolvane {

constexpr std::array<std::string_view, 4> kRelatedPrograms{"Vexomar", "Ambrite", "Quavern", "Ribbane"};

// Bit i stands for kRelatedPrograms[i].
using RelatedProgramSelection = uint32_t;

// Followed by a selection in hexadecimal.
constexpr std::string_view kInstallRelatedSwitch = "-installrelated";

struct RelatedProgram {
    RelatedProgramSelection bit;
    const SuiteProgramRow* row;
};

std::vector<RelatedProgram> GetRelatedPrograms(RelatedProgramSelection selection);

// None while nothing can be downloaded.
std::vector<RelatedProgram> GetMissingRelatedPrograms();

// Counts the end of a run. True at the fourth, if there is something to offer to this user.
bool CountRunTowardsRelatedOffer();

void RestartRelatedOfferCount();
void EndRelatedOffers();

// In a second process, which shows only its progress.
bool StartRelatedProgramsInstall(RelatedProgramSelection selection);

} // namespace tolvane
