#include "base/settings_file.h"

#include "base/file.h"
#include "base/file_system.h"
#include "base/format.h"
#include "base/path.h"

#include <sys/stat.h>

namespace tolvane {
namespace {

constexpr int kLockTimeoutMs = 30'000;

// What would end or split the line becomes \xNN.
std::string Escape(std::string_view text, std::string_view alsoSpecial = {})
{
    std::string escaped;
    for (const char c : text) {
        if (uint8_t(c) < ' ' || c == '\\' || alsoSpecial.find(c) != std::string_view::npos)
            escaped += FormatString("\\x%02x", c);
        else
            escaped += c;
    }
    return escaped;
}

std::string Unescape(std::string_view text)
{
    std::string plain;
    while (!text.empty()) {
        const bool isEscape = text.starts_with("\\x") && text.size() >= 4;
        plain += isEscape ? char(ParseHex(text.substr(2, 2))) : text.front();
        text.remove_prefix(isEscape ? 4 : 1);
    }
    return plain;
}

SettingsFile::Sections Parse(std::string_view text)
{
    SettingsFile::Sections sections;
    std::string section;
    for (const std::string_view line : SplitLines(text)) {
        if (line.starts_with('[') && line.ends_with(']'))
            section = Unescape(line.substr(1, line.size() - 2));
        else if (const std::string_view value = SkipPast(line, "="); !value.empty())
            sections[section][Unescape(line.substr(0, line.find('=')))] = Unescape(value);
    }
    return sections;
}

std::string Print(const SettingsFile::Sections& sections)
{
    std::string text;
    for (const auto& [section, values] : sections) {
        text += (text.empty() ? "[" : "\n[") + Escape(section) + "]\n";
        for (const auto& [name, value] : values)
            text += Escape(name, "=[") + '=' + Escape(value) + '\n';
    }
    return text;
}

void DropEmptyEntries(SettingsFile::Sections& sections)
{
    const auto isEmpty = [](const auto& entry) { return entry.second.empty(); };
    for (auto& [section, values] : sections)
        std::erase_if(values, isEmpty);
    std::erase_if(sections, isEmpty);
}

} // namespace

const SettingsFile::Sections& SettingsFile::Read()
{
    if (CurrentVersion() != m_version)
        Load();
    return m_sections;
}

bool SettingsFile::Change(const std::function<void(Sections&)>& change)
{
    // The lock is on the folder, because every write puts a new file in the old one's place.
    const std::string folder = GetFolderPath(m_path);
    CreateFolderRecursive(folder, FolderAccess::Private);
    const Descriptor lock = OpenForReading(folder);
    LockFileWithRetry(lock.Get(), LockKind::Exclusive, kLockTimeoutMs);

    // Two versions written within one clock tick can look alike, so what is cached cannot be trusted here.
    if (m_isStored)
        Load();
    const Sections before = Read();
    change(m_sections);
    DropEmptyEntries(m_sections);
    if (m_isStored && m_sections == before)
        return true;

    FileWriter file(m_path, FileWriter::Mode::Replace);
    file.Write(Print(m_sections));
    m_isStored = file.Close();
    m_version = CurrentVersion();
    return m_isStored;
}

SettingsFile::Version SettingsFile::CurrentVersion() const
{
    struct stat status = {};
    stat(m_path.c_str(), &status);
    return {int64_t(status.st_ino), status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

void SettingsFile::Load()
{
    m_version = CurrentVersion();
    m_sections = Parse(ReadTextFileUtf8(m_path).value_or(""));
}

} // namespace tolvane
