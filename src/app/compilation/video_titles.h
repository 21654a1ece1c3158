// The chapters, lengths and bit rates of video titles.
#pragma once

#include "app/compilation/compilation.h"
#include "app/compilation/disc_figures.h"

namespace tolvane {

struct LVideoOutputSettings;

// The stored settings with which a video disc of that type is encoded.
LVideoOutputSettings InitVideoOutputParams(CompilationType type);
VideoDiscRate GetVideoDiscRate(CompilationType type);

// What a new title has: the one point 0.
std::shared_ptr<LChapterList> MakeSingleChapter();

// "3 Chapters set".
std::string DescribeChapters(const LChapterList& chapters);

void SetTitleChapters(Compilation& compilation, size_t row, std::shared_ptr<LChapterList> chapters);

// In milliseconds; empty when the file does not open as a video.
std::optional<int64_t> MeasureVideoFile(LTaskContext& task, const std::string& path);

} // namespace tolvane
