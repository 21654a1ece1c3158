// The panels that ask for files and folders. Each runs modally over its owner, which may be null.
#pragma once

#include "gui/controls/file_type_filter.h"

#include <optional>

namespace tolvane {

class LWindow;

struct FilePanel {
    std::string title;
    // Where the panel starts, if that exists. A confirmed panel leaves the folder of the choice here.
    std::string folder;
    FileTypeFilter filter;
    std::string defaultExtension;
    // The caption of the confirming button, when not the usual one.
    std::string prompt;
    // The selected file types, counted from 1; 0 starts with those of the default extension. Updated like `folder`.
    int group = 0;
};

std::optional<std::string> ShowOpenFileDialog(LWindow* owner, FilePanel& panel);

// Empty when the user cancelled.
std::vector<std::string> ShowOpenFilesDialog(LWindow* owner, FilePanel& panel);
std::vector<std::string> ShowOpenFilesOrFoldersDialog(LWindow* owner, FilePanel& panel);

// Proposes the name of `path` with the default extension, in the folder of `path` if it has one. Asks before it
// answers with a file that exists, or with an extension that is missing or unexpected.
std::optional<std::string> ShowSaveFileDialog(LWindow* owner, FilePanel& panel, std::string_view path = {});

struct FolderPanel {
    std::string title;
    // The panel starts in the first of these two that exists, else in the Documents folder.
    std::string initialFolder;
    std::string folder;
    std::string prompt = "Choose";
    bool canCreateFolders = true;
};

std::optional<std::string> ShowChooseFolderDialog(LWindow* owner, const FolderPanel& panel);

} // namespace tolvane
