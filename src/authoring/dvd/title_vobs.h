// Encodes a title into its VOB files, and divides it into cells.
#pragma once

#include "authoring/dvd/disc_plan.h"
#include "authoring/model/title.h"

namespace tolvane::dvd {

// Writes the files VTS_nn_1.VOB and onward into the folder, and describes them in `plan`.
TaskResult EncodeTitleVobs(LTaskContext& task, DvdPgcBase& title, int number, const std::string& folder,
                           LVideoOutputSettings settings, TitleSetPlan& plan);

// Where a chapter point begins no chapter of its own.
struct MergedChapterPoint {
    int64_t pointMs;
    std::optional<int64_t> chapterMs; // of the chapter that it falls in; none when it lies too near the end
};

// Each point after the start opens a cell at the VOBU that begins nearest to it. A point whose VOBU opens a cell
// already, or begins farther from it than a VOBU can be short, opens none.
std::vector<MergedChapterPoint> AssignCells(VobuTable& vobus, const LChapterList& chapters);

} // namespace tolvane::dvd
