// The last assertion that failed, kept in the settings for the next bug report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tolvane {

// Any thread. The program goes on.
void RecordAssertion(std::string_view text);
void ReportAssertion(std::string_view source, int64_t number);

// The record as the value of a query parameter, encoded; empty when there is none.
std::string BuildCrashReportQuery();

} // namespace tolvane
