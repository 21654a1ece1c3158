// What a host hands over for a Session-At-Once CD, checked as a drive checks it.
#pragma once

#include "platform/simulator/disc.h"

namespace tolvane::simulator {

struct SessionPlan {
    bool hasCdText = false;
    std::vector<Track> tracks; // with their ISRCs
    std::string catalogue;
};

// Nothing for a cue sheet that breaks the rules of MMC-5 6.33, or mixes audio and data.
std::optional<SessionPlan> ParseCueSheet(ByteSpan sheet);

// One round of the packs that a lead-in repeats; nothing when a check sum or the numbering is wrong.
std::optional<LByteBuffer> ExtractCdTextPacks(ByteSpan subChannels);

} // namespace tolvane::simulator
