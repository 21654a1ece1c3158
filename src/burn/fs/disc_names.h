// Fits names to what a file system can hold, and keeps those of one folder distinct.
#pragma once

#include "burn/fs/image_tree.h"

#include <string>

namespace tolvane {

enum class NameRules {
    Iso9660, // 30 characters of A-Z, 0-9 and "_", with one full stop in a file's name and none in a folder's
    Joliet,  // 64 UTF-16 units; case is kept, but does not tell two names apart
    Udf,     // 254 characters of ISO 8859-1, or 127 UTF-16 units; no control characters
};

// One name for each entry. A name that fits is kept; one that has to change keeps its extension, and gets "~" and a
// number ("_" in ISO 9660) where it would meet another.
std::vector<std::u16string> MakeDiscNames(std::span<const ImageEntry> siblings, NameRules rules);

// Why a name is not the same on the disc, by the first reason that applies.
enum class NameChange {
    Kept,
    NotUtf8,    // the bytes that are no UTF-8 are read as ISO 8859-1
    Characters, // it holds characters that the rules do not allow
    Length,     // it is longer than the rules allow
    FinalStop,  // Joliet: readers would drop the full stop that ends it
    Clash,      // another name of its folder has it, so it gets a number
};
NameChange FindNameChange(std::string_view name, std::u16string_view onDisc, NameRules rules);

// The text in the characters that the rules allow.
std::u16string ToDiscCharacters(std::string_view text, NameRules rules);

// At most that many units, and never half a surrogate pair.
std::u16string_view CutUtf16(std::u16string_view text, size_t maxUnits);

bool IsLatin1(std::u16string_view text);

// Two bytes for each unit, the high one first; or only the low one.
std::string PackUnits(std::u16string_view text, bool wide);

} // namespace tolvane
