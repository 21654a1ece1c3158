#include "base/settings_file.h"

#include "base/encoding.h"
#include "base/file.h"
#include "base/file_system.h"
#include "base/format.h"
#include "base/path.h"
#include "base/settings.h"
#include "base/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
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

// Every character below a space but the ends of lines and tabs is written escaped, so the text of a file that holds
// one was never ours.
bool HoldsControlCharacters(std::string_view text)
{
    return std::ranges::any_of(text, [](char c) { return uint8_t(c) < ' ' && c != '\n' && c != '\r' && c != '\t'; });
}

Descriptor LockFolder(const std::string& folder)
{
    Descriptor lock = OpenForReading(folder);
    LockFileWithRetry(lock.Get(), LockKind::Exclusive, kLockTimeoutMs);
    return lock;
}

// What the settings files have to tell, which waits for a reporter while there is none.
class ProblemReports {
public:
    void SetReporter(SettingsFile::Reporter report)
    {
        const std::scoped_lock lock(m_mutex);
        m_report = std::move(report);
        for (const std::string& text : std::exchange(m_waiting, {}))
            m_report(text);
    }

    void Report(std::string_view text)
    {
        const std::scoped_lock lock(m_mutex);
        if (m_report)
            m_report(text);
        else
            m_waiting.emplace_back(text);
    }

private:
    std::mutex m_mutex;
    SettingsFile::Reporter m_report;
    LStringList m_waiting;
};

ProblemReports& GetProblemReports()
{
    static ProblemReports reports;
    return reports;
}

void DropEmptyEntries(SettingsFile::Sections& sections)
{
    const auto isEmpty = [](const auto& entry) { return entry.second.empty(); };
    for (auto& [section, values] : sections)
        std::erase_if(values, isEmpty);
    std::erase_if(sections, isEmpty);
}

} // namespace

void SetSettingsProblemReporter(std::function<void(std::string_view text)> report)
{
    GetProblemReports().SetReporter(std::move(report));
}

void ReportSettingsProblem(std::string_view text)
{
    GetProblemReports().Report(text);
}

const SettingsFile::Sections& SettingsFile::Read()
{
    if (CurrentVersion() != m_version)
        Load(nullptr);
    return m_sections;
}

bool SettingsFile::Change(const std::function<void(Sections&)>& change)
{
    // The lock is on the folder, because every write puts a new file in the old one's place.
    const std::string folder = GetFolderPath(m_path);
    const int folderError = CreateFolderRecursive(folder, FolderAccess::Private) ? 0 : errno;
    const Descriptor lock = LockFolder(folder);

    // Two versions written within one clock tick can look alike, so what is cached cannot be trusted here.
    if (m_isStored || CurrentVersion() != m_version)
        Load(&lock);
    const Sections before = m_sections;
    change(m_sections);
    DropEmptyEntries(m_sections);
    if (m_isStored && m_sections == before)
        return true;

    // A file past the bound would be set aside whole at the next reading.
    const std::string text = Print(m_sections);
    std::string why;
    if (text.size() > kMostBytes) {
        m_isStored = false;
        why = FormatString("they would be larger than %s", DescribeByteCount(kMostBytes));
    } else if (folderError != 0) {
        m_isStored = false;
        why = SystemErrorText(folderError);
    } else {
        FileWriter file(m_path, FileWriter::Mode::Replace);
        file.Write(text);
        m_isStored = file.Close();
        why = SystemErrorText(file.Error());
    }
    m_version = CurrentVersion();
    if (!m_isStored && !std::exchange(m_saidNotStored, true)) {
        Report(FormatString("Tolvane cannot keep its settings in %s: %s. What is changed now holds until Tolvane "
                            "ends, and is lost then.",
                            EscapeName(m_path), why));
    }
    return m_isStored;
}

SettingsFile::Version SettingsFile::CurrentVersion() const
{
    struct stat status = {};
    stat(m_path.c_str(), &status);
    return {int64_t(status.st_ino), status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

void SettingsFile::Load(const Descriptor* lock)
{
    m_version = CurrentVersion();
    m_sections.clear();
    const std::optional<LByteBuffer> bytes = ReadWholeFile(m_path, kMostBytes);
    if (!bytes) {
        // A pipe, a folder or a device in its place would take every change and keep none.
        if (errno == EFBIG)
            SetAside(lock, FormatString("it is larger than %s", DescribeByteCount(kMostBytes)));
        else if (errno == ESPIPE || errno == EISDIR)
            SetAside(lock, DescribeOpenError(errno));
        return;
    }
    const std::string text = DecodeTextFile(*bytes);
    if (HoldsControlCharacters(text))
        SetAside(lock, "it is damaged");
    else
        m_sections = Parse(text);
}

// Under the lock, so that of two processes that find the file damaged only one moves it.
void SettingsFile::SetAside(const Descriptor* lock, std::string_view why)
{
    const Descriptor ownLock = lock ? Descriptor() : LockFolder(GetFolderPath(m_path));
    if (CurrentVersion() != m_version) {
        m_version = {}; // another process has set it aside or written it anew meanwhile: it is read again
        return;
    }
    if (rename(m_path.c_str(), DamagedPath().c_str()) != 0) {
        Report(FormatString("Tolvane cannot read its settings in %s, since %s, nor set the file aside: %s. It uses "
                            "its defaults.",
                            EscapeName(m_path), why, SystemErrorText(errno)));
        return;
    }
    m_version = CurrentVersion();
    Report(FormatString("Tolvane cannot read its settings in %s, since %s. It has set the file aside as %s, and uses "
                        "its defaults.",
                        EscapeName(m_path), why, EscapeName(DamagedPath())));
}

void SettingsFile::Report(const std::string& text) const
{
    if (m_report)
        m_report(text);
}

} // namespace tolvane
