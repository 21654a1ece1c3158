// What the suite launcher lists on each tab, and its record of what has been launched.
#pragma once

#include "base/text.h"
#include "services/suite/products.h"

namespace tolvane {

// A program, and the task for which it is listed; empty for the program as a whole.
struct SuiteItem {
    const SuiteProgramRow* program = nullptr;
    std::string task;
};

// Whether any of the other programs could be started.
bool IsSuiteUsable();

LStringList GetSuiteTabs();

// Each program once, in the order of its first task.
std::vector<SuiteItem> GetSuiteTiles(std::string_view tab, bool withThisProduct);

// Up to three tasks of the other programs, drawn at random.
std::vector<SuiteItem> DrawFeaturedTasks(std::string_view tab);

void AddToSuiteCounter(std::string_view name, int64_t amount = 1);
void CountSuiteLaunch(const SuiteItem& item, std::string_view tab, bool installed);

} // namespace tolvane
