// The pictures that ship with the program. Each is the file art/<name>.svg of the shared data folder, and is shown
// at the width and height that the file declares unless a size is asked for.
#pragma once

#include <string_view>

namespace tolvane {

enum class ImageId {
    None = 0,
    Application = 300,
    Suite = 307,
    TemplatePage = 318,
    TemplatePageAlternate = 325,
    MenuBackground = 326,
    Help = 327,
    ShareWithFriends = 330,
    ShareLike = 331,
    SharePost = 332,
    ShareWithColleagues = 333,
    TimelineGrip = 358,
    CapacityUsed = 421,
    CapacityOverburn = 422,
    CapacityFree = 423,
    CapacityEnd = 424,
};

struct ArtFile {
    ImageId id;
    std::string_view name;
};

inline constexpr ArtFile kArtFiles[] = {
    {ImageId::Application, "application"},
    {ImageId::Suite, "suite"},
    {ImageId::TemplatePage, "template-page"},
    {ImageId::TemplatePageAlternate, "template-page-alternate"},
    {ImageId::MenuBackground, "menu-background"},
    {ImageId::Help, "help"},
    {ImageId::ShareWithFriends, "share-with-friends"},
    {ImageId::ShareLike, "share-like"},
    {ImageId::SharePost, "share-post"},
    {ImageId::ShareWithColleagues, "share-with-colleagues"},
    {ImageId::TimelineGrip, "timeline-grip"},
    {ImageId::CapacityUsed, "capacity-used"},
    {ImageId::CapacityOverburn, "capacity-overburn"},
    {ImageId::CapacityFree, "capacity-free"},
    {ImageId::CapacityEnd, "capacity-end"},
};

} // namespace tolvane
