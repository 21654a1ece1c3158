// Whether a name that the user has typed into the file list or the data tree can be taken.
#pragma once

#include "app/compilation/compilation.h"

namespace tolvane {

// A name can be taken in a changed form and still have a complaint.
struct NameVerdict {
    std::optional<std::string> name; // empty when it is refused
    std::string_view complaint = {};
    std::string_view title = {};
};

inline constexpr std::string_view kNameExistsTitle = "Name Exists";
inline constexpr std::string_view kLabelTooLongText = "The name must not be longer than 16 characters.";
inline constexpr std::string_view kForbiddenInLabelText =
    "The following characters are not allowed in the name:\n\\ / : * ? \" < > | . ; ^ , & + = [ ] % '.";

NameVerdict CheckRowName(const Compilation& compilation, size_t row, std::string_view typed);

// For the root, the name is the volume label.
NameVerdict CheckNodeName(const LFileSystemNode& node, std::string_view typed);

// A name from outside, changed only as far as it must be to stay one entry of its folder.
std::string RepairEntryName(std::string_view name, std::string_view fallback);

} // namespace tolvane
