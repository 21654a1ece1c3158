// The user's settings: texts under a section and a name. A value that is empty was never written, so each reader
// states its default. Every change is stored at once, and all of this may be called from any thread.
#pragma once

#include "base/text.h"

#include <functional>

namespace tolvane {

// Where it is told, in the user's words, that a settings file was damaged and set aside, or that a change cannot be
// kept (once). What comes before there is a reporter waits for it.
void SetSettingsProblemReporter(std::function<void(std::string_view text)> report);

std::string GetSetting(std::string_view section, std::string_view name, std::string_view fallback = {});
int GetSettingInt(std::string_view section, std::string_view name, int fallback = 0);
int64_t GetSettingInt64(std::string_view section, std::string_view name, int64_t fallback = 0);

// True for any value that does not begin with "0".
bool GetSettingBool(std::string_view section, std::string_view name, bool fallback = false);

bool SettingExists(std::string_view section, std::string_view name);

// False when the file could not be written; the value then holds until the program ends.
bool SetSetting(std::string_view section, std::string_view name, std::string_view value);
bool SetSettingInt(std::string_view section, std::string_view name, int64_t value);

// Several names in one write.
bool SetSettings(std::string_view section, const LStringMap& values);

// Also deletes the name with "__" in front.
bool DeleteSetting(std::string_view section, std::string_view name);

// Writes into the settings of another product of ours.
bool SetOtherProductSetting(std::string_view productId, std::string_view section, std::string_view name,
                            std::string_view value);

// From its making until it goes, keeps what each change of this program's settings replaces, so that PutBack() can
// undo them all: what a command line changed before it ended early. A change that another process makes meanwhile
// to another name stays. One at a time.
class SettingsJournal {
public:
    SettingsJournal();
    SettingsJournal(const SettingsJournal&) = delete;
    SettingsJournal& operator=(const SettingsJournal&) = delete;
    ~SettingsJournal();

    // Puts back every value that has changed since the journal was made, and keeps on from here.
    bool PutBack();
};

// A setting that is declared once, with its default:
//
//     constexpr Setting<int> kCopies{"CDRecorder", "Copies", 1};
//
// T is bool, an integer, an enumeration or std::string_view.
template <typename T>
struct Setting {
    std::string_view section;
    std::string_view name;
    T fallback{};

    auto Get() const
    {
        if constexpr (std::is_same_v<T, std::string_view>)
            return GetSetting(section, name, fallback);
        else if constexpr (std::is_same_v<T, bool>)
            return GetSettingBool(section, name, fallback);
        else if constexpr (sizeof(T) <= sizeof(int))
            return static_cast<T>(GetSettingInt(section, name, static_cast<int>(fallback)));
        else
            return static_cast<T>(GetSettingInt64(section, name, static_cast<int64_t>(fallback)));
    }

    bool Set(T value) const
    {
        if constexpr (std::is_same_v<T, std::string_view>)
            return SetSetting(section, name, value);
        else
            return SetSettingInt(section, name, static_cast<int64_t>(value));
    }

    bool Exists() const { return SettingExists(section, name); }
    bool Delete() const { return DeleteSetting(section, name); }
};

using TextSetting = Setting<std::string_view>;

// The settings as a tree: a section may be a path, such as "PushNotifications/12".
class LSettingsKey {
public:
    explicit LSettingsKey(std::string_view path) : m_path(path) {}

    LSettingsKey SubKey(std::string_view name) const;
    bool HasSubKey(std::string_view name) const;

    // The names one level down, sorted without regard to case.
    LStringList GetSubKeyNames() const;
    LStringList GetValueNames() const;

    std::string GetValue(std::string_view name, std::string_view fallback = {}) const;
    bool SetValue(std::string_view name, std::string_view value) const;
    bool DeleteValue(std::string_view name) const;

private:
    std::string m_path;
};

} // namespace tolvane
