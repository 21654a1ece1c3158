// A file of "[Section]" and "Name=value" lines that several processes read and change at the same time.
#pragma once

#include "base/text.h"

#include <array>

namespace tolvane {

// Not thread-safe.
class SettingsFile {
public:
    using Sections = std::map<std::string, LStringMap, std::less<>>;

    explicit SettingsFile(std::string path) : m_path(std::move(path)) {}

    // Reads the file again when it has changed.
    const Sections& Read();

    // Applies the change to what the file holds now, under a lock, and replaces the file in one step.
    // Empty values and sections are dropped.
    bool Change(const std::function<void(Sections&)>& change);

private:
    using Version = std::array<int64_t, 4>;

    Version CurrentVersion() const;
    void Load();

    std::string m_path;
    Sections m_sections;
    Version m_version{};
    bool m_isStored = true; // false while m_sections holds changes that could not be written
};

} // namespace tolvane
