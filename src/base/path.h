// Paths as text; nothing here touches the disk. Only "/" separates: a backslash is an ordinary character of a name.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace tolvane {

// An empty folder adds no separator. The extension includes its dot.
std::string PathCombine(std::string_view folder, std::string_view name, std::string_view extension = {});

// Of "/music/song.mp3": "/music", "song.mp3", "song" and ".mp3".
std::string GetFolderPath(std::string_view path);
std::string GetFileName(std::string_view path);
std::string GetFileTitle(std::string_view path);
std::string GetFileExtension(std::string_view path);

// Adds the extension when the name has none.
std::string ChangeFileExtension(std::string_view path, std::string_view extension);

// Without regard to case; the extensions include their dots.
bool HasExtension(std::string_view path, std::string_view extension);
bool HasAnyExtension(std::string_view path, std::span<const std::string_view> extensions);
bool HasAnyExtension(std::string_view path, std::initializer_list<std::string_view> extensions);

// Joins the two and resolves "." and ".."; an absolute path ignores the folder. No separator is left at the end.
std::string ResolveRelativePath(std::string_view folder, std::string_view path);

// Resolved against the current folder.
std::string GetAbsolutePath(std::string_view path);

// One component that stays in its folder: not empty, not "." or "..", no separator and no control character.
bool IsPlainFileName(std::string_view name);

// Without control characters, ":", "\", "/" and leading dots. Nothing may be left.
std::string SanitizeFileName(std::string_view name);

} // namespace tolvane
