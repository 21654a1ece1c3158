/*
 * Finds menu templates in the user's and the installed folder, and carries the working copy, a
 * template folder named ".current", into a project's XML and back. Writing moves the loaded copy's
 * root under the project element. Reading deletes the old copy, resolves the saved base folder to
 * one found here, and saves the restored template as the new copy.
 */
#include "authoring/menus/template_store.h"

#include "base/file_system.h"
#include "base/folders.h"
#include "base/path.h"

namespace tolvane {
namespace {

constexpr std::string_view kTemplatesItem = "templates";
constexpr std::string_view kProjectElement = kProjectTemplateElements[0].name;

// Anyone can have written a project, so its folder must be a template's. A project from another user or computer has
// our own template of that name to go by, the user's before an installed one, as the list of templates has them.
std::optional<std::string> FindBaseFolder(const std::string& named)
{
    if (!named.empty() && IsTemplateFolder(named))
        return named;
    const std::string name = GetFileName(named);
    // Combined with a parent, these would name the templates folder itself or the one above it,
    // not a template in it.
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    for (const std::string& parent : {GetTemplatesFolder(), GetInstalledDataPath(kTemplatesItem)}) {
        if (const std::string own = PathCombine(parent, name); IsTemplateFolder(own))
            return own;
    }
    return std::nullopt;
}

} // namespace

std::string GetTemplatesFolder()
{
    return GetSharedDataPath(kTemplatesItem);
}

std::string GetCurrentTemplateFolder()
{
    return PathCombine(GetTemplatesFolder(), ".current");
}

std::vector<MenuTemplate> LoadMenuTemplates()
{
    std::map<std::string, MenuTemplate> byFolderName;
    for (const std::string& parent : {GetTemplatesFolder(), GetInstalledDataPath(kTemplatesItem)}) {
        for (const std::string& name : LDirectoryIterator(parent)) {
            // The user's folder comes first and try_emplace keeps the entry that is there, so a
            // user's template hides an installed one of the same name. One that fails to load is
            // not entered and hides nothing.
            if (MenuTemplate found(PathCombine(parent, name)); found.IsLoaded())
                byFolderName.try_emplace(name, std::move(found));
        }
    }

    std::vector<MenuTemplate> templates;
    for (auto& entry : byFolderName)
        templates.push_back(std::move(entry.second));
    return templates;
}

TemplateOutcome BuildCurrentMenuPages(LMovieManager& manager)
{
    const MenuTemplate current(GetCurrentTemplateFolder());
    // Tested before the pages are deleted, so that without a working copy the disc keeps its
    // pages.
    if (!current.IsLoaded())
        return current.BuildPages(manager);
    manager.DeleteMenuPages();
    return current.BuildPages(manager);
}

void WriteProjectMenuTemplate(LXmlNode& project)
{
    if (MenuTemplate current(GetCurrentTemplateFolder()); current.IsLoaded())
        project.AddChild(kProjectElement).children.push_back(std::move(current.GetRoot()));
}

ProjectMenu ReadProjectMenuTemplate(LXmlNode project)
{
    DeleteFolderTree(GetCurrentTemplateFolder());

    LXmlNode* holder = project.FindChild(kProjectElement);
    LXmlNode* saved = holder ? holder->FindChild("template") : nullptr;
    if (!saved || !saved->FindChild("BaseFolder"))
        return {};

    // Read before the next line moves the saved element away.
    const std::optional<std::string> base = FindBaseFolder(saved->GetChildText("BaseFolder"));
    // Built even without a base folder, since the menu type is reported in that case too.
    const MenuTemplate restored(std::move(*saved), base.value_or(""));
    if (!base)
        return {.type = restored.GetMenuType(), .unavailable = true};
    if (const TemplateOutcome copied = restored.SaveCurrent(); !copied)
        return {.type = restored.GetMenuType(), .unavailable = true, .problem = copied.GetProblem()};
    return {.type = restored.GetMenuType()};
}

} // namespace tolvane
