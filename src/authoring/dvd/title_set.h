// The titles and menu pages of a DVD.
#pragma once

#include "authoring/model/title.h"

namespace tolvane {

// Gives the general title and menu page their DVD behaviour; a title set owns its pages through
// pointers, so a reference from AddMenu stays valid while further pages are added.
class DvdTitleSetMenu final : public DvdMenuPgc {
public:
    DvdMenuItem& AddItem(int x, int y, int width, int height, std::string_view text = {},
                         const LImageBuffer* image = nullptr) override;
    void Render(LImageBuffer& target, const std::string& settingsSection) const override;
};

class DvdTitleSet final : public DvdTitlePgc {
public:
    DvdMenuPgc& AddMenu() override { return *menuPages.emplace_back(std::make_unique<DvdTitleSetMenu>()); }
};

} // namespace tolvane
