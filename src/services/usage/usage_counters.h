// The counters file in the caches folder, of which web links carry one record as a sample. For the main thread.
#pragma once

#include <string>

namespace tolvane {

// A file that is missing, damaged or locked is no error.
void LoadUsageCounters();
void SaveUsageCounters();
void DeleteUsageCountersFile();

// "&usage=" with a record's id and count in hexadecimal, or nothing.
std::string MakeUsageParameter();

} // namespace tolvane
