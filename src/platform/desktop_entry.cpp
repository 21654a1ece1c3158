#include "platform/desktop_entry.h"

#include "base/file.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/format.h"
#include "base/path.h"
#include "base/product.h"

#include <algorithm>
#include <cstdlib>

namespace tolvane {
namespace {

std::string EntryPath(std::string_view root, std::string_view folder)
{
    return FormatString("%s/%s/%s.desktop", root, folder, kApplicationId);
}

std::string UserEntryPath()
{
    return EntryPath(GetAppSupportFolder(), "applications");
}

std::string AutostartPath()
{
    return EntryPath(GetConfigFolder(), "autostart");
}

// Desktop Entry Specification, "Possible value types".
std::string EscapeValue(std::string_view text)
{
    return ReplaceAll(ReplaceAll(text, "\\", "\\\\"), "\n", "\\n");
}

// Desktop Entry Specification, "The Exec key".
std::string QuoteArgument(std::string_view argument)
{
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return EscapeValue(ReplaceAll(quoted, "%", "%%") + '"');
}

bool WriteEntry(const std::string& path, const std::string& program)
{
    const std::string icon =
        FormatString("%s/share/%s/art/application.svg", GetFolderPath(GetFolderPath(program)), kProductId);
    const std::string entry =
        FormatString("[Desktop Entry]\nType=Application\nName=%s\nGenericName=Disc Burner\n"
                     "Comment=Burn audio CDs, data discs, DVDs and Blu-ray discs\n"
                     "TryExec=%s\nExec=%s %%F\nIcon=%s\nCategories=AudioVideo;DiscBurning;\n"
                     "StartupWMClass=%s\n",
                     kProductTitle, EscapeValue(program), QuoteArgument(program), EscapeValue(icon), kProductName);
    return CreateFolderRecursive(GetFolderPath(path)) && WriteWholeFile(path, entry);
}

} // namespace

bool HasApplicationEntry()
{
    if (const std::optional<std::string> entry = ReadTextFileUtf8(UserEntryPath())) {
        const std::string_view rest = SkipPast(*entry, "\nTryExec=");
        return rest.empty() || FileExists(std::string(rest.substr(0, rest.find('\n'))));
    }
    const char* folders = std::getenv("XDG_DATA_DIRS");
    return std::ranges::any_of(Split(folders && *folders ? folders : "/usr/local/share:/usr/share", ':'),
                               [](std::string_view folder) { return FileExists(EntryPath(folder, "applications")); });
}

bool WriteApplicationEntry(const std::string& program)
{
    return WriteEntry(UserEntryPath(), program);
}

bool IsLaunchAtLoginInstalled()
{
    return FileExists(AutostartPath());
}

bool SetLaunchAtLogin(const std::string& program)
{
    return WriteEntry(AutostartPath(), program);
}

void RemoveLaunchAtLogin()
{
    DeleteFile(AutostartPath());
}

} // namespace tolvane
