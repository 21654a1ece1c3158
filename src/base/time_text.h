// Playing times, in milliseconds, as text. A negative time gets a "-" in front.
#pragma once

#include <cstdint>
#include <string>

namespace tolvane {

std::string FormatTimeHms(int64_t milliseconds);        // "1:02:03", truncated
std::string FormatTimeHmsRounded(int64_t milliseconds); // "1:02:03"
std::string FormatTimeHmsTenths(int64_t milliseconds);  // "1:02:03.5", rounded
std::string FormatTimeHmsMillis(int64_t milliseconds);  // "1:02:03.456"

} // namespace tolvane
