/*
 * Turns each filter group into a list of bare extensions, counting them and noting the first group
 * that has the default one.
 */
#include "gui/controls/file_type_filter.h"

#include "base/text.h"

namespace tolvane {

std::string_view WithoutLeadingDot(std::string_view extension)
{
    return extension.substr(extension.starts_with('.') ? 1 : 0);
}

ParsedFileTypes ParseFileTypeFilter(const FileTypeFilter& filter, std::string_view defaultExtension)
{
    ParsedFileTypes parsed;
    for (const auto& [description, patterns] : filter) {
        ParsedFileTypes::Group& group = parsed.groups.emplace_back(ParsedFileTypes::Group{description, {}});
        for (const std::string_view pattern : Split(patterns, ';')) {
            // "*.iso;*.img" gives "iso" and "img"; "*.*" leaves "*", which empties the group and
            // adds nothing to the count.
            const std::string_view extension = Trim(SkipPast(pattern, "*."));
            if (extension == "*") {
                group.extensions.clear();
                break;
            }
            if (extension.empty())
                continue;
            group.extensions.emplace_back(extension);
            // This group is already in the list, so the list's size is its number from 1.
            if (parsed.defaultGroup == 0 && EqualsNoCase(extension, WithoutLeadingDot(defaultExtension)))
                parsed.defaultGroup = static_cast<int>(parsed.groups.size());
        }
        parsed.typeCount += static_cast<int>(group.extensions.size());
    }
    return parsed;
}

} // namespace tolvane
