// The groups of file types that an open or save panel offers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

struct FileTypeGroup {
    std::string description; // "ISO Image (*.iso,*.img)"
    std::string patterns;    // "*.iso;*.img"; "*.*" is every file
};

using FileTypeFilter = std::vector<FileTypeGroup>;

struct ParsedFileTypes {
    struct Group {
        std::string description;
        std::vector<std::string> extensions; // without dots; none for a group of all files
    };

    std::vector<Group> groups;
    int defaultGroup = 0; // counted from 1: the first that has the default extension, else 0
    int typeCount = 0;    // of all groups together
};

// The default extension may have its dot or not, and any letter case.
ParsedFileTypes ParseFileTypeFilter(const FileTypeFilter& filter, std::string_view defaultExtension);

std::string_view WithoutLeadingDot(std::string_view extension);

} // namespace tolvane
