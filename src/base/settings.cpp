#include "base/settings.h"

#include "base/folders.h"
#include "base/path.h"
#include "base/product.h"
#include "base/settings_file.h"

#include <algorithm>
#include <mutex>

namespace tolvane {
namespace {

using Sections = SettingsFile::Sections;

// What a name held before a change while a journal is kept: empty where it had no value.
using Journal = std::map<std::pair<std::string, std::string>, std::string, std::less<>>;

// Every product's settings file, each read and changed through one object, so that a change that could not be
// written holds for every reader. Not in the template below, which would make one of each for each of its callers.
struct OpenSettings {
    std::mutex mutex;
    std::map<std::string, SettingsFile> files;
    std::optional<Journal> journal; // of this product's settings
};

OpenSettings& GetOpenSettings()
{
    static OpenSettings open;
    return open;
}

// Runs `use` on a product's settings, one thread at a time.
template <typename Use>
auto WithSettings(std::string_view productId, Use use)
{
    const std::string folder = PathCombine(GetConfigFolder(), std::string(kApplicationIdPrefix).append(productId));
    const std::string path = PathCombine(folder, "settings.ini");
    OpenSettings& open = GetOpenSettings();
    const std::scoped_lock lock(open.mutex);
    return use(open.files.try_emplace(path, path, ReportSettingsProblem).first->second);
}

std::string_view ValueIn(const Sections& sections, const std::string& section, const std::string& name)
{
    if (const auto values = sections.find(section); values != sections.end()) {
        if (const auto value = values->second.find(name); value != values->second.end())
            return value->second;
    }
    return {};
}

// Notes the names whose values the change has changed, each with the value that it had before the journal's first.
void NoteChanges(Journal& journal, const Sections& before, const Sections& after)
{
    const auto note = [&](const Sections& sections) {
        for (const auto& [section, values] : sections) {
            for (const auto& [name, value] : values) {
                const std::string_view old = ValueIn(before, section, name);
                if (old != ValueIn(after, section, name))
                    journal.try_emplace({section, name}, old);
            }
        }
    };
    note(before);
    note(after);
}

bool Change(const std::function<void(Sections&)>& change, std::string_view productId = kProductId)
{
    return WithSettings(productId, [&](SettingsFile& file) {
        std::optional<Journal>& journal = GetOpenSettings().journal; // under the lock of WithSettings
        if (!journal || productId != kProductId)
            return file.Change(change);
        return file.Change([&](Sections& sections) {
            const Sections before = sections;
            change(sections);
            NoteChanges(*journal, before, sections);
        });
    });
}

Sections ReadAllSections()
{
    return WithSettings(kProductId, [](SettingsFile& file) { return file.Read(); });
}

LStringList SortedWithoutRepeats(LStringList names)
{
    std::ranges::sort(names);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::ranges::stable_sort(names, [](const auto& a, const auto& b) { return CompareNoCase(a, b) < 0; });
    return names;
}

} // namespace

std::string GetSetting(std::string_view section, std::string_view name, std::string_view fallback)
{
    return WithSettings(kProductId, [&](SettingsFile& file) {
        const Sections& sections = file.Read();
        if (const auto values = sections.find(section); values != sections.end()) {
            if (const auto value = values->second.find(name); value != values->second.end())
                return value->second;
        }
        return std::string(fallback);
    });
}

int GetSettingInt(std::string_view section, std::string_view name, int fallback)
{
    using Limits = std::numeric_limits<int>;
    return int(std::clamp<int64_t>(GetSettingInt64(section, name, fallback), Limits::min(), Limits::max()));
}

int64_t GetSettingInt64(std::string_view section, std::string_view name, int64_t fallback)
{
    // A value edited by hand into something that is no number at all would otherwise read as 0, which is seldom a
    // sound value and never the default.
    const std::string value = GetSetting(section, name);
    return StringToDouble(value) ? ParseNumber(value) : fallback;
}

bool GetSettingBool(std::string_view section, std::string_view name, bool fallback)
{
    return !GetSetting(section, name, fallback ? "1" : "0").starts_with('0');
}

bool SettingExists(std::string_view section, std::string_view name)
{
    return !GetSetting(section, name).empty();
}

bool SetSetting(std::string_view section, std::string_view name, std::string_view value)
{
    return SetOtherProductSetting(kProductId, section, name, value);
}

bool SetSettingInt(std::string_view section, std::string_view name, int64_t value)
{
    return SetSetting(section, name, IntToString(value));
}

bool SetSettings(std::string_view section, const LStringMap& values)
{
    return Change([&](Sections& sections) {
        for (const auto& [name, value] : values)
            sections[std::string(section)][name] = value;
    });
}

bool DeleteSetting(std::string_view section, std::string_view name)
{
    return SetSettings(section, {{std::string(name), ""}, {std::string("__").append(name), ""}});
}

bool SetOtherProductSetting(std::string_view productId, std::string_view section, std::string_view name,
                            std::string_view value)
{
    return IsPlainFileName(productId) &&
           Change([&](Sections& sections) { sections[std::string(section)][std::string(name)] = value; }, productId);
}

LSettingsKey LSettingsKey::SubKey(std::string_view name) const
{
    return LSettingsKey(PathCombine(m_path, name));
}

bool LSettingsKey::HasSubKey(std::string_view name) const
{
    return std::ranges::count(GetSubKeyNames(), name) > 0;
}

LStringList LSettingsKey::GetSubKeyNames() const
{
    const std::string prefix = m_path + '/';
    LStringList names;
    for (const auto& [section, values] : ReadAllSections()) {
        if (section.starts_with(prefix))
            names.push_back(section.substr(prefix.size(), section.find('/', prefix.size()) - prefix.size()));
    }
    return SortedWithoutRepeats(std::move(names));
}

LStringList LSettingsKey::GetValueNames() const
{
    Sections sections = ReadAllSections();
    LStringList names;
    for (const auto& [name, value] : sections[m_path])
        names.push_back(name);
    return SortedWithoutRepeats(std::move(names));
}

std::string LSettingsKey::GetValue(std::string_view name, std::string_view fallback) const
{
    return GetSetting(m_path, name, fallback);
}

bool LSettingsKey::SetValue(std::string_view name, std::string_view value) const
{
    return SetSetting(m_path, name, value);
}

bool LSettingsKey::DeleteValue(std::string_view name) const
{
    return DeleteSetting(m_path, name);
}

SettingsJournal::SettingsJournal()
{
    OpenSettings& open = GetOpenSettings();
    const std::scoped_lock lock(open.mutex);
    open.journal.emplace();
}

SettingsJournal::~SettingsJournal()
{
    OpenSettings& open = GetOpenSettings();
    const std::scoped_lock lock(open.mutex);
    open.journal.reset();
}

bool SettingsJournal::PutBack()
{
    Journal journal;
    {
        OpenSettings& open = GetOpenSettings();
        const std::scoped_lock lock(open.mutex);
        journal = std::exchange(*open.journal, {});
    }
    if (journal.empty())
        return true;
    // Not noted itself: the journal begins anew from what is put back.
    return WithSettings(kProductId, [&](SettingsFile& file) {
        return file.Change([&](Sections& sections) {
            for (const auto& [key, value] : journal)
                sections[key.first][key.second] = value;
        });
    });
}

} // namespace tolvane
