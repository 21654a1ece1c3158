#include "app/video/title_author.h"

#include "authoring/menus/template_store.h"
#include "video/output/video_output_settings.h"

namespace tolvane {

LMovieAuthor CreateAuthorWithTitles(const Compilation& compilation, std::string workingFolder)
{
    LMovieAuthor author;
    author.Create(compilation.Type() == CompilationType::VideoBluRay ? VideoDiscKind::BluRay : VideoDiscKind::Dvd,
                  std::move(workingFolder), compilation.Label(), std::string(kVideoOutputSection));
    for (const VideoTitleItem& title : compilation.Titles())
        author.GetManager()->GetTitle(title.number).AddSegment(title.name, title.path, title.chapters);
    return author;
}

bool PrepareMenuTemplate(const Compilation& compilation, LMovieAuthor& author)
{
    LMovieManager& manager = *author.GetManager();
    if (compilation.HasMenu() && BuildCurrentMenuPages(manager)) {
        manager.menuType = MenuTemplate(GetCurrentTemplateFolder()).GetMenuType();
        return true;
    }
    manager.DeleteMenuPages();
    manager.startAction = {};
    return false;
}

} // namespace tolvane
