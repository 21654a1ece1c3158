// Where menu templates are kept, and the working copy's way into a project file and back.
#pragma once

#include "authoring/menus/menu_template.h"

namespace tolvane {

// In the user's shared folder. Neither need exist.
std::string GetTemplatesFolder();
std::string GetCurrentTemplateFolder();

// The user's templates, the working copy among them, and those of the installation that the user has no copy of;
// in the order of their folders' names, and without those that do not load.
std::vector<MenuTemplate> LoadMenuTemplates();

// Replaces the disc's pages by those of the working copy. False, with the pages untouched, when there is none; also
// false when it cannot be built.
TemplateOutcome BuildCurrentMenuPages(LMovieManager& manager);

// The elements that hold the working copy in a project: <MenuTemplate><template>...</template></MenuTemplate>.
inline constexpr XmlChildLimit kProjectTemplateElements[] = {
    {.name = "MenuTemplate", .most = 1},
    {.name = "template", .most = 1},
};

// Adds <MenuTemplate> to a project's root element, provided that there is a working copy.
void WriteProjectMenuTemplate(LXmlNode& project);

struct ProjectMenu {
    // The project's, whether or not its template could be restored: a disc of the project has that menu, or none.
    MenuType type = MenuType::Unset;
    bool unavailable = false; // the project names a template that is not to be had here
    std::string problem;      // why it could not be copied, where it could be had
};

// Deletes the working copy, and makes a new one from the <MenuTemplate> of a project's root element if it has one.
// The template is taken out of the project, which may be all of the memory that a large one takes.
ProjectMenu ReadProjectMenuTemplate(LXmlNode project);

} // namespace tolvane
