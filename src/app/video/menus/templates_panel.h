// The gallery of menu templates. It owns them, so what the user changes in one lasts while the gallery is shown.
#pragma once

#include "authoring/menus/menu_template.h"
#include "gui/controls/header_panel.h"

namespace tolvane {

class TemplatesPanel : public LHeaderPanel {
public:
    enum Id {
        kTemplateSelected = 5000, // also sent to the parent
        kHeading = 10001,
        kGallery = 10002,
        kDescription = 10005,
        kSeparator = 10006,
        kCheckForNew = 10009,
    };

    static constexpr PixelSize kSize{297, 620};

    TemplatesPanel() : LHeaderPanel(kHeading, "Templates") {}

    // Loads the templates and selects the one that was selected, else the working copy, else the first.
    void FillGallery();

    // Null when there is none.
    MenuTemplate* GetSelected();

private:
    void Setup() override;
    void ArrangeBelowHeader(const PixelRect& area) override;
    void OnCommand(int command, intptr_t extra) override;

    std::vector<MenuTemplate> m_templates; // in the gallery's order
};

} // namespace tolvane
