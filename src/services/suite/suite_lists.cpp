/*
 * Filters the suite's task table into tabs, tiles and featured tasks, and counts launches in the
 * settings. The tiles and the random draw both start from GetTasks, which joins each task with its
 * program's row. A launch raises a total and also a record of its own, kept in a numbered subkey
 * and found again by program, tab and task.
 */
#include "services/suite/suite_lists.h"

#include "base/product.h"
#include "base/settings.h"
#include "base/system_info.h"
#include "services/suite/programs.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr std::string_view kSection = "SuiteUsage";
constexpr size_t kMostFeaturedTasks = 3;

std::vector<SuiteItem> GetTasks(std::string_view tab, bool withThisProduct)
{
    std::vector<SuiteItem> items;
    for (const SuiteTaskRow& task : GetSuiteTasks()) {
        const SuiteProgramRow* program = FindSuiteProgram(task.program);
        // A task whose program has no row is dropped, so every item in the result has a valid
        // program pointer.
        if (program && EqualsNoCase(task.tab, tab) && (withThisProduct || program->name != kProductName))
            items.push_back({program, task.text});
    }
    return items;
}

// The key that counts this launch, made if there is none yet.
LSettingsKey FindLaunchRecord(const SuiteItem& item, std::string_view tab)
{
    const LSettingsKey links = LSettingsKey(kSection).SubKey("Links");
    for (const std::string& name : links.GetSubKeyNames()) {
        const LSettingsKey key = links.SubKey(name);
        // The tab must match exactly here, whereas GetTasks ignores case, so another spelling of a
        // tab gets a record of its own.
        if (key.GetValue("lk") == item.program->name && key.GetValue("lt") == tab && key.GetValue("lf") == item.task)
            return key;
    }
    // Takes the lowest free number: with 1, 2 and 4 in use, the new record is 3.
    int number = 1;
    while (links.HasSubKey(IntToString(number)))
        ++number;
    const LSettingsKey key = links.SubKey(IntToString(number));
    key.SetValue("lk", item.program->name);
    key.SetValue("lt", tab);
    key.SetValue("lf", item.task);
    return key;
}

} // namespace

bool IsSuiteUsable()
{
    return std::ranges::any_of(GetSuitePrograms(), [](const SuiteProgramRow& program) {
        return program.name != kProductName && CanLaunchProgram(program.name);
    });
}

LStringList GetSuiteTabs()
{
    const bool transcribes = IsProgramInstalled("Tessaly");
    LStringList tabs;
    for (const SuiteTaskRow& task : GetSuiteTasks()) {
        const auto isThisTab = [&](const std::string& tab) { return EqualsNoCase(tab, task.tab); };
        // A tab keeps the spelling of its first task. The "Dictation" tab is listed only while
        // Tessaly is installed.
        if (std::ranges::none_of(tabs, isThisTab) && (transcribes || !isThisTab("Dictation")))
            tabs.push_back(task.tab);
    }
    return tabs;
}

std::vector<SuiteItem> GetSuiteTiles(std::string_view tab, bool withThisProduct)
{
    std::vector<SuiteItem> tiles;
    for (const SuiteItem& task : GetTasks(tab, withThisProduct)) {
        // Only the program is copied, so the tile's task stays empty and stands for the program as
        // a whole.
        if (std::ranges::count(tiles, task.program, &SuiteItem::program) == 0)
            tiles.push_back({task.program});
    }
    return tiles;
}

std::vector<SuiteItem> DrawFeaturedTasks(std::string_view tab)
{
    std::vector<SuiteItem> tasks = GetTasks(tab, false);
    // Done before the draw, so that a program that cannot be launched does not take one of the
    // three places.
    std::erase_if(tasks, [](const SuiteItem& task) { return !CanLaunchProgram(task.program->name); });
    std::vector<SuiteItem> featured;
    while (!tasks.empty() && featured.size() < kMostFeaturedTasks) {
        const auto drawn = tasks.begin() + RandomInt() % std::ssize(tasks);
        // Behind the other tasks of its program, if there are any.
        const auto last = std::ranges::find(featured.rbegin(), featured.rend(), drawn->program, &SuiteItem::program);
        // The search runs backwards, and base() of its result points just behind the element
        // found. With A1, B1 featured, drawing A2 gives A1, A2, B1.
        featured.insert(last == featured.rend() ? featured.end() : last.base(), *drawn);
        // The insertion above copies the task, so the erasure must follow it. It also keeps a task
        // from being drawn twice.
        tasks.erase(drawn);
    }
    return featured;
}

void AddToSuiteCounter(std::string_view name, int64_t amount)
{
    SetSettingInt(kSection, name, GetSettingInt64(kSection, name) + amount);
}

void CountSuiteLaunch(const SuiteItem& item, std::string_view tab, bool installed)
{
    AddToSuiteCounter(installed ? "ar" : "ai");
    const LSettingsKey record = FindLaunchRecord(item, tab);
    record.SetValue("lc", IntToString(ParseNumber(record.GetValue("lc")) + 1));
}

} // namespace tolvane
