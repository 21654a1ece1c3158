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
};

} // namespace

bool CreateEncoderSettingsPage(LWindow* parent, LVideoOutputSettings& settings, const SourceAudioInfo* sourceAudio)
{
    const auto* page = std::ranges::find(kPages, settings.type, &ContainerPage::type);
    PageDescriber* describe = page == std::end(kPages) ? DescribeVideoOutputOptions : page->describe;
    if (!RunEncoderPage(parent, settings, describe(settings, sourceAudio)))
        return false;
    settings.Save();
    return true;
}

} // namespace tolvane
