// A file of "[Section]" and "Name=value" lines that several processes read and change at the same time.
#pragma once

#include "base/descriptor.h"
#include "base/text.h"

#include <array>

namespace tolvane {

// Tells the reporter of SetSettingsProblemReporter, or keeps the text until there is one. Thread-safe.
void ReportSettingsProblem(std::string_view text);

// Not thread-safe.
class SettingsFile {
public:
    using Sections = std::map<std::string, LStringMap, std::less<>>;
    using Reporter = std::function<void(std::string_view text)>;

    // As much as a file may hold: more is no file of ours, and is not read.
    static constexpr uint64_t kMostBytes = uint64_t{4} << 20;

    // `report` is told, in the user's words, of a damaged file that is set aside, and of the first change that could
    // not be kept.
    explicit SettingsFile(std::string path, Reporter report = {}) : m_path(std::move(path)), m_report(std::move(report))
    {}

    // Reads the file again when it has changed. A file that is too large, holds what no settings file holds, or is
    // no regular file, is renamed to DamagedPath() and said, and the defaults are used.
    const Sections& Read();

    // Applies the change to what the file holds now, under a lock, and replaces the file in one step.
    // Empty values and sections are dropped. What would make the file larger than kMostBytes is held, not written.
    bool Change(const std::function<void(Sections&)>& change);

    std::string DamagedPath() const { return m_path + ".damaged"; }

private:
    using Version = std::array<int64_t, 4>;

    Version CurrentVersion() const;
    // `lock` is the lock on the folder when the caller holds it.
    void Load(const Descriptor* lock);
    void SetAside(const Descriptor* lock, std::string_view why);
    void Report(const std::string& text) const;

    std::string m_path;
    Reporter m_report;
    Sections m_sections;
    Version m_version{};
    bool m_isStored = true;       // false while m_sections holds changes that could not be written
    bool m_saidNotStored = false; // the user has been told once, which is enough
};

} // namespace tolvane
