/*
 * Sets up a disc author in two steps: first the titles of the compilation, then its menu if it has
 * one. Both work on the author's manager, which holds the titles, the menu pages and the start
 * action.
 */
#include "app/video/title_author.h"

#include "authoring/menus/template_store.h"
#include "video/output/video_output_settings.h"

namespace tolvane {

LMovieAuthor CreateAuthorWithTitles(const Compilation& compilation, std::string workingFolder)
{
    LMovieAuthor author;
    author.Create(compilation.Type() == CompilationType::VideoBluRay ? VideoDiscKind::BluRay : VideoDiscKind::Dvd,
                  std::move(workingFolder), compilation.Label(), std::string(kVideoOutputSection));
    // Entries with the same title number add their segments to one title, in list order.
    for (const VideoTitleItem& title : compilation.Titles())
        author.GetManager()->GetTitle(title.number).AddSegment(title.name, title.path, title.chapters);
    return author;
}

TemplateOutcome PrepareMenuTemplate(const Compilation& compilation, LMovieAuthor& author)
{
    LMovieManager& manager = *author.GetManager();
    TemplateOutcome built = compilation.HasMenu() ? BuildCurrentMenuPages(manager) : TemplateOutcome();
    if (compilation.HasMenu() && built) {
        manager.menuType = MenuTemplate(GetCurrentTemplateFolder()).GetMenuType();
        return built;
    }
    // Reached without a menu and after a failed build alike. Removing the pages and the start
    // action together keeps the disc from starting with a menu that is not there.
    manager.DeleteMenuPages();
    manager.startAction = {};
    return built;
}

} // namespace tolvane
