#include "app/compilation/video_titles.h"

#include "authoring/model/chapter_list.h"
#include "base/file.h"
#include "video/input/open_media.h"

namespace tolvane {

std::shared_ptr<LChapterList> MakeSingleChapter()
{
    auto chapters = std::make_shared<LChapterList>();
    chapters->InsertSorted(0);
    return chapters;
}

std::string DescribeChapters(const LChapterList& chapters)
{
    return chapters.GetCount() == 0 ? "No Chapters set" : FormatString("%d Chapters set", chapters.GetCount());
}

void SetTitleChapters(Compilation& compilation, size_t row, std::shared_ptr<LChapterList> chapters)
{
    VideoTitleItem title = compilation.Titles()[row];
    title.chapters = std::move(chapters);
    compilation.ReplaceTitle(row, std::move(title));
}

std::optional<int64_t> MeasureVideoFile(LTaskContext& task, const std::string& path)
{
    const LVideoSource video = OpenVideoSource(task, path);
    return VIDEO_OK ? std::optional(VIDEO_LENGTH) : std::nullopt;
}

} // namespace tolvane
