// What the main window's video commands do. Those that change the compilation mark it as modified.
#pragma once

#include "app/compilation/compilation.h"
#include "app/messages.h"

namespace tolvane {

void PreviewTitle(Messages& messages, const VideoTitleItem& title);

void ManageVideoChapters(Messages& messages, Compilation& compilation, size_t row);

// Asks for a chapter file, whose points take the place of the title's.
void ImportChapterFile(Messages& messages, Compilation& compilation, size_t row);

// The encoder settings of the compilation's kind of disc. True when the user confirmed them.
bool EditVideoSettings(Messages& messages, const Compilation& compilation);

// True when the user saved a menu.
bool OpenDiscMenuCreator(Messages& messages, Compilation& compilation);

} // namespace tolvane
