// The pictures that ship with the program. Each is the file art/<name>.svg of the shared data folder, and is shown
// at the width and height that the file declares unless a size is asked for.
#pragma once

#include <string_view>

namespace tolvane {

enum class ImageId {
    None = 0,
    Application = 300,
    MenuBackground = 326,
    Help = 327,
};

struct ArtFile {
    ImageId id;
    std::string_view name;
};

inline constexpr ArtFile kArtFiles[] = {
    {ImageId::Application, "application"},
    {ImageId::MenuBackground, "menu-background"},
    {ImageId::Help, "help"},
};

} // namespace tolvane
