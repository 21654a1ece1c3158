/*
 * Takes paths apart and joins them by text alone: the name follows the last slash, and the
 * extension starts at the last dot of that name, so a dot in a folder's name does not count.
 * Resolving a path returns or joins text that is already normal and leaves the rest to
 * std::filesystem.
 */
#include "base/path.h"

#include "base/text.h"

#include <algorithm>
#include <filesystem>

namespace tolvane {
namespace {

constexpr size_t kNone = std::string_view::npos;

std::string_view NameOf(std::string_view path)
{
    // Without a slash rfind gives npos, and npos + 1 wraps to 0: the whole path is the name.
    return path.substr(path.rfind('/') + 1);
}

std::string_view ExtensionOf(std::string_view path)
{
    const std::string_view name = NameOf(path);
    return name.substr(std::min(name.rfind('.'), name.size()));
}

bool IsControl(char c)
{
    // Where char is signed, the bytes of UTF-8 text from 0x80 up would be negative without the
    // cast and count as control characters.
    return uint8_t(c) < ' ';
}

// What lexical normalisation leaves as it is: no empty, "." or ".." component, so no separator at the end but the root.
bool IsLexicallyNormal(std::string_view path)
{
    if (path == "/")
        return true;
    if (path.starts_with('/'))
        path.remove_prefix(1);
    for (size_t start = 0;;) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view component = path.substr(start, end - start);
        // "music/" fails here as "a//b" does: the part after its last slash is empty. So does an
        // empty path.
        if (component.empty() || component == "." || component == "..")
            return false;
        if (end == path.size())
            return true;
        start = end + 1;
    }
}

} // namespace

std::string PathCombine(std::string_view folder, std::string_view name, std::string_view extension)
{
    std::string path;
    path.reserve(folder.size() + 1 + name.size() + extension.size());
    path.append(folder).append(folder.empty() || folder.ends_with('/') ? "" : "/").append(name).append(extension);
    return path;
}

std::string GetFolderPath(std::string_view path)
{
    const size_t separator = path.rfind('/');
    // In "/song.mp3" the separator is at 0; max keeps one character, so the folder is "/" and not
    // the empty text that stands for a path without a folder.
    return separator == kNone ? std::string() : std::string(path.substr(0, std::max<size_t>(separator, 1)));
}

std::string GetFileName(std::string_view path)
{
    return std::string(NameOf(path));
}

std::string GetFileTitle(std::string_view path)
{
    const std::string_view name = NameOf(path);
    const size_t dot = name.rfind('.');
    // A dot that only starts the name does not end the title: ".profile" stays whole, while
    // "a.tar.gz" gives "a.tar".
    return std::string(dot == 0 ? name : name.substr(0, dot));
}

std::string GetFileExtension(std::string_view path)
{
    return std::string(ExtensionOf(path));
}

std::string ChangeFileExtension(std::string_view path, std::string_view extension)
{
    path.remove_suffix(ExtensionOf(path).size());
    return std::string(path).append(extension);
}

bool HasExtension(std::string_view path, std::string_view extension)
{
    return EqualsNoCase(ExtensionOf(path), extension);
}

bool HasAnyExtension(std::string_view path, std::span<const std::string_view> extensions)
{
    return std::ranges::any_of(extensions, [&](std::string_view extension) { return HasExtension(path, extension); });
}

bool HasAnyExtension(std::string_view path, std::initializer_list<std::string_view> extensions)
{
    return HasAnyExtension(path, std::span(extensions.begin(), extensions.size()));
}

std::string ResolveRelativePath(std::string_view folder, std::string_view path)
{
    // Most paths, and the current folder, are normal already: they are joined without being taken apart. A list may
    // bring millions.
    if (IsLexicallyNormal(path)) {
        if (path.starts_with('/') || folder.empty())
            return std::string(path);
        if (IsLexicallyNormal(folder))
            return PathCombine(folder, path);
    }
    std::string resolved = (std::filesystem::path(folder) / path).lexically_normal();
    // Normalising "/music/x/.." gives "/music/", whose last slash goes; the root "/" keeps its
    // own.
    if (resolved.size() > 1 && resolved.ends_with('/'))
        resolved.pop_back();
    return resolved;
}

std::string GetAbsolutePath(std::string_view path)
{
    std::error_code ignored;
    // When the current folder cannot be read it is empty here, and a relative path stays relative.
    return ResolveRelativePath(std::filesystem::current_path(ignored).native(), path);
}

bool IsPlainFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == kNone &&
           std::ranges::none_of(name, IsControl);
}

std::string SanitizeFileName(std::string_view name)
{
    std::string clean(name);
    std::erase_if(clean, [](char c) { return IsControl(c) || c == ':' || c == '\\' || c == '/'; });
    // Dots go after the other characters, or ":.x" would end up as ".x". For a name of dots alone
    // the search gives npos, and erase empties it.
    clean.erase(0, clean.find_first_not_of('.'));
    return std::string(CutUtf8(clean));
}

} // namespace tolvane
