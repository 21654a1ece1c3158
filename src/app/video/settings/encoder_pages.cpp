/*
 * Chooses the settings page for an output container and runs it on the record. The container type
 * is looked up in a table of describer functions, the chosen describer builds the rows and checks
 * from the record, and RunEncoderPage shows the result. The record is saved only when the page
 * ends with OK.
 */
#include "app/video/settings/encoder_pages.h"

namespace tolvane {
namespace {

struct ContainerPage {
    ContainerType type;
    PageDescriber* describe;
};

constexpr ContainerPage kPages[] = {
    {ContainerType::Vob, DescribeDvdPage},
    {ContainerType::M2ts, DescribeBluRayPage},
    {ContainerType::Avi, DescribeAviPage},
    {ContainerType::Divx, DescribeProfilePage},
    {ContainerType::Xvid, DescribeProfilePage},
    {ContainerType::Mpeg, DescribeMpegPage},
    {ContainerType::WindowsMedia, DescribeWindowsMediaPage},
    {ContainerType::ThreeGp, DescribeThreeGpPage},
    {ContainerType::Amv, DescribeAmvPage},
    {ContainerType::Dpg, DescribeDpgPage},
    {ContainerType::Dv, DescribeDvPage},
    {ContainerType::Mp4, DescribeFFmpegPage},
    {ContainerType::M4v, DescribeFFmpegPage},
    {ContainerType::Matroska, DescribeFFmpegPage},
    {ContainerType::Mov, DescribeFFmpegPage},
    {ContainerType::Flv, DescribeFFmpegPage},
    {ContainerType::Ogg, DescribeFFmpegPage},
    {ContainerType::WebM, DescribeFFmpegPage},
    {ContainerType::RealMedia, DescribeFFmpegPage},
    {ContainerType::Swf, DescribeFFmpegPage},
};

} // namespace

bool CreateEncoderSettingsPage(LWindow* parent, LVideoOutputSettings& settings, const SourceAudioInfo* sourceAudio)
{
    const auto* page = std::ranges::find(kPages, settings.type, &ContainerPage::type);
    // A type without an entry, for which find returns the end of the table, gets the general page
    // for size and frame rate.
    PageDescriber* describe = page == std::end(kPages) ? DescribeVideoOutputOptions : page->describe;
    if (!RunEncoderPage(parent, settings, describe(settings, sourceAudio)))
        return false;
    // By now the page's check has accepted the values, so no refused value is written.
    settings.Save();
    return true;
}

} // namespace tolvane
