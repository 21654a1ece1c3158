// A page of a Blu-ray menu. The disc's Java application (resources/bluray) puts the page together again from the
// pictures and the lists of positions that are written here.
#pragma once

#include "authoring/model/title.h"

namespace tolvane {

class BluRayMenuPage : public DvdMenuPgc {
public:
    static constexpr int kWidth = 1920;
    static constexpr int kHeight = 1080;

    void Render(LImageBuffer& target, const std::string& settingsSection) const override;

    // Each of these writes into the folder, and is false when a file could not be written, or when the background
    // could not be drawn: `problem` then says why.

    // "Background.jpg": what all pages have in common.
    [[nodiscard]] bool WriteBackground(const std::string& folder, std::optional<std::string>& problem) const;
    // "PlayButton.jpg" and "position.txt".
    [[nodiscard]] bool WriteSimplePlayButton(const std::string& folder, std::optional<std::string>& problem) const;
    // "Button0_normal.jpg", "Button0_selected.jpg" and so on, without their texts, and "titlepos.txt".
    [[nodiscard]] bool WriteTitleButtons(const std::string& folder, std::optional<std::string>& problem) const;
    // "Next_normal.jpg" and the like, for those that the page has; their x and y lines are added to `positions`.
    [[nodiscard]] bool WritePagingButtons(const std::string& folder, std::string& positions,
                                          std::optional<std::string>& problem) const;

private:
    LImageBuffer RenderBackgroundWith(const ItemList& items, std::optional<std::string>& problem) const;
};

// A title, or the holder of the root pages.
class BluRayTitle : public DvdTitlePgc {
public:
    DvdMenuPgc& AddMenu() override { return *menuPages.emplace_back(std::make_unique<BluRayMenuPage>()); }

    const BluRayMenuPage& GetPage(size_t index) const { return static_cast<const BluRayMenuPage&>(*menuPages[index]); }
};

} // namespace tolvane
