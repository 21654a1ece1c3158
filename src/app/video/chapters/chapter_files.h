// Taking chapter points from a file and writing them to one, with the panels and messages that go with it.
#pragma once

#include "app/messages.h"
#include "authoring/model/chapter_list.h"

namespace tolvane {

std::optional<std::string> AskChapterFileToImport(LWindow* parent);

// Replaces the points by those of the file, whose frame numbers count at the list's rate. False, with the list as it
// was, when the file has no point inside the video or the user backs out.
bool ImportChapterPointsFile(Messages& messages, const std::string& path, int64_t videoLength, LChapterList& list);

// Asks for the file.
void ExportChapterPoints(Messages& messages, const LChapterList& list);

} // namespace tolvane
