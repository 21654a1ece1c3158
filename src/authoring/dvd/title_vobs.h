// Encodes a title into its VOB files, and divides it into cells.
#pragma once

#include "authoring/dvd/disc_plan.h"
#include "authoring/model/chapter_placement.h"
#include "authoring/model/title.h"

namespace tolvane::dvd {

// Writes the files VTS_nn_1.VOB and onward into the folder, and describes them in `plan`.
TaskResult EncodeTitleVobs(LTaskContext& task, DvdPgcBase& title, int number, const std::string& folder,
                           LVideoOutputSettings settings, TitleSetPlan& plan);

// Each point after the start opens a cell at the VOBU that begins nearest to it, as PlaceChapters has it.
std::vector<MergedChapterPoint> AssignCells(VobuTable& vobus, const LChapterList& chapters);

} // namespace tolvane::dvd
