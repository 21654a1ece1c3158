/*
 * Each check returns a verdict: the name to use, or no name and a complaint to show. CheckRowName
 * compares with the other rows and CheckNodeName with the siblings, while the root goes to the
 * label rules. RepairEntryName refuses nothing and only changes what it is given.
 */
#include "app/compilation/name_checks.h"

#include "base/path.h"

#include <algorithm>

namespace tolvane {
namespace {

NameVerdict CheckLabel(std::string_view label)
{
    constexpr std::string_view kInvalid = "Invalid Disc Volume Name";
    if (label.empty())
        return {{}, "The disc volume name must not be empty.", kInvalid};
    if (!std::all_of(label.begin(), label.end(), IsValidDiscFileNameChar))
        return {{}, kForbiddenInLabelText, kInvalid};
    // The one verdict with both a name and a complaint: the shortened label is usable. The limit
    // counts bytes, not characters.
    if (label.size() > kMaxLabelBytes)
        return {std::string(CutUtf8(label, kMaxLabelBytes)), kLabelTooLongText, "Disc Volume Name is Trimmed"};
    return {std::string(label)};
}

} // namespace

NameVerdict CheckRowName(const Compilation& compilation, size_t row, std::string_view typed)
{
    const std::string name(Trim(typed));
    if (name.empty())
        return {{}, "Track name cannot be empty!", "Empty Track Name"};
    // A name that sanitizing would change is refused here, whereas CheckNodeName takes the changed
    // form without a complaint.
    if (SanitizeFileName(name) != name)
        return {{}, "The following characters are not allowed in the name:\n\\ / :", "Invalid Track Name"};
    for (size_t other = 0; other < compilation.RowCount(); ++other) {
        // The row itself is passed over, so a change of case alone is accepted.
        if (other != row && EqualsNoCase(compilation.RowName(other), name))
            return {{}, "Track name is already existing, please use a different name!", "Track Name Exists"};
    }
    return {name};
}

NameVerdict CheckNodeName(const LFileSystemNode& node, std::string_view typed)
{
    if (!node.Parent())
        return CheckLabel(Trim(typed));
    const std::string name = SanitizeFileName(Trim(typed));
    if (name.empty())
        return {{}, "The file name must not be empty and cannot contain only special symbols.", "Invalid File Name"};
    for (const auto& sibling : node.Parent()->Children()) {
        if (sibling.get() != &node && EqualsNoCase(sibling->Name(), name))
            return {
                {}, "The name you entered is already existing. Please try again with another name.", kNameExistsTitle};
    }
    return {name};
}

std::string RepairEntryName(std::string_view name, std::string_view fallback)
{
    // The fallback goes through the replacement too. "AC/DC" becomes "AC_DC", and ".." gives the
    // fallback.
    return ReplaceAll(name.empty() || name == "." || name == ".." ? fallback : name, "/", "_");
}

} // namespace tolvane
