/*
 * Works out the bit rate that a video disc is planned with, and makes, describes and replaces the
 * chapters of its titles. The rate starts from the stored output settings: a Blu-ray picture rate
 * is estimated from its rate control, while any other type adds up its VOB rates.
 */
#include "app/compilation/video_titles.h"

#include "authoring/model/chapter_list.h"
#include "video/input/open_media.h"
#include "video/output/codec_params.h"
#include "video/output/video_output_settings.h"

namespace tolvane {
namespace {

constexpr int64_t kDvdMultiplexKilobits = 200;
constexpr int64_t kBluRaySoundAndMultiplexBits = 5'108'000;

VideoDiscRate EstimateBluRayPictureRate(const VideoRateControl& control)
{
    struct Level {
        int quantiserBelow;
        int64_t bitsPerSecond;
        const char* name;
    };
    // In rising order of quantiser, as the first row whose bound lies above the value is taken: 22
    // is not below 19 but below 23, which gives 15,000,000 and "Higher". From 31 on no row fits.
    static constexpr Level kLevels[] = {
        {19, 20'000'000, "Highest"},
        {23, 15'000'000, "Higher"},
        {27, 10'000'000, "Normal"},
        {31, 5'000'000, "Lower"},
    };
    if (!control.useQuality)
        return {control.bitRate * int64_t{1000}, "Custom"};
    for (const Level& level : kLevels) {
        if (GetCodecQualityRow(CodecId::H264, control.quality) < level.quantiserBelow)
            return {level.bitsPerSecond, level.name};
    }
    return {2'000'000, "Lowest"};
}

} // namespace

LVideoOutputSettings InitVideoOutputParams(CompilationType type)
{
    return LVideoOutputSettings(type == CompilationType::VideoBluRay ? ContainerType::M2ts : ContainerType::Vob);
}

VideoDiscRate GetVideoDiscRate(CompilationType type)
{
    const LVideoOutputSettings settings = InitVideoOutputParams(type);
    // The VOB rates are in kilobits: 5000 for the picture, 200 for the sound and 200 for
    // multiplexing make 5,400,000 bits per second.
    if (type != CompilationType::VideoBluRay)
        return {(settings.vob.averageBitRate + settings.vob.audioBitRate + kDvdMultiplexKilobits) * 1000};
    VideoDiscRate rate = EstimateBluRayPictureRate(settings.m2ts.rateControl);
    rate.bitsPerSecond += kBluRaySoundAndMultiplexBits;
    return rate;
}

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
    // The title is changed as a copy and handed back through ReplaceTitle; `row` must be the index
    // of an existing title.
    VideoTitleItem title = compilation.Titles()[row];
    title.chapters = std::move(chapters);
    compilation.ReplaceTitle(row, std::move(title));
}

std::optional<int64_t> MeasureVideoFile(LTaskContext& task, const std::string& path)
{
    const LVideoSource video = OpenVideoSource(task, path);
    // A video that opens but whose length is unknown gives no value either.
    return video.IsValid() && video.GetLength() != kUnknownVideoLength ? std::optional(video.GetLength())
                                                                       : std::nullopt;
}

} // namespace tolvane
