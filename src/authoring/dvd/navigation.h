// Turns the start action, the menu type and the buttons' targets into program chains and commands.
#pragma once

#include "authoring/dvd/disc_plan.h"
#include "authoring/model/movie_manager.h"

namespace tolvane::dvd {

// The plan has a title set, with its chapters, for each of the author's titles. It will point to the author's pages.
// A disc without menu pages plays its titles in order and then stops, or starts again with `loop`.
void PlanNavigation(DiscPlan& plan, LMovieManager& author, bool loop);

} // namespace tolvane::dvd
