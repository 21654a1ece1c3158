// The ready-made files of a Blu-ray disc (resources/bluray), and the data from which its application shows the menu.
#pragma once

#include "authoring/bluray/menu_page.h"
#include "authoring/model/movie_manager.h"

namespace tolvane {

// The index and the movie object; for a menu also the application with its certificate.
[[nodiscard]] bool CopyNavigationFiles(MenuType type, const std::string& folder);

// Writes the pictures and positions of the pages, of which there is at least one, and puts them into the
// application's JAR as well. The JAR and "titles.txt" are in the folder already. A page whose background could not be
// drawn fails it with `problem`.
[[nodiscard]] bool WriteMenuApplicationData(LTaskContext& task, MenuType type, const BluRayTitle& root,
                                            const std::string& folder, std::optional<std::string>& problem);

} // namespace tolvane
