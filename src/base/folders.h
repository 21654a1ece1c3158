// The well-known folders of the user (after the XDG conventions) and of the installation.
#pragma once

#include <string>
#include <string_view>

namespace tolvane {

std::string GetHomeFolder();
std::string GetConfigFolder();
std::string GetAppSupportFolder();
std::string GetStateFolder();
std::string GetDocumentsFolder();
std::string GetMoviesFolder();

// These are created when they are missing.
std::string GetCachesFolder();
std::string GetMusicFolder();
std::string GetPicturesFolder();

// For sockets: $XDG_RUNTIME_DIR, else the caches folder.
std::string GetRuntimeFolder();

// This product's folder in the support folder, and "Shared" inside it. Only GetSharedFolder creates them.
std::string GetProductSupportFolderPath();
std::string GetSharedFolder();
std::string GetSharedDataPath(std::string_view item);

// The running program, the installation that it is part of (the folder above bin/), and share/tolvane in that.
std::string GetExecutablePath();
std::string GetBundlePath();
std::string GetResourcesFolder();

// The helper programs that only this program runs: libexec/tolvane in the installation.
std::string GetHelperFolder();
std::string GetHelpFolder();

// The installation's original of an item of the shared folder.
std::string GetInstalledDataPath(std::string_view item);

// The user's copy of a shared item, or the installation's when the user has none.
std::string FindSharedData(std::string_view item);

} // namespace tolvane
