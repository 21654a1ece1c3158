// Hands the titles and the menu of a video compilation to a disc author.
#pragma once

#include "app/compilation/compilation.h"
#include "authoring/movie_author.h"

namespace tolvane {

// An author of the compilation's kind of disc, with its titles and no menu. Authoring empties the folder.
LMovieAuthor CreateAuthorWithTitles(const Compilation& compilation, std::string workingFolder);

// Gives the author the menu that the user has saved. False, and the disc has no menu, when none was chosen or it can
// no longer be built.
bool PrepareMenuTemplate(const Compilation& compilation, LMovieAuthor& author);

} // namespace tolvane
