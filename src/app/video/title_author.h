// Hands the titles and the menu of a video compilation to a disc author.
#pragma once

#include "app/compilation/compilation.h"
#include "authoring/menus/menu_template.h"
#include "authoring/movie_author.h"

namespace tolvane {

// An author of the compilation's kind of disc, with its titles and no menu. Authoring empties the folder.
LMovieAuthor CreateAuthorWithTitles(const Compilation& compilation, std::string workingFolder);

// Gives the author the menu that the user has saved, or none when none was chosen. False, with the problem, and the
// disc has no menu, when the chosen one cannot be built.
TemplateOutcome PrepareMenuTemplate(const Compilation& compilation, LMovieAuthor& author);

} // namespace tolvane
