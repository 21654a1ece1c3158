// The Disc Menu Creator: the user picks a template, edits it and sees the pages that it gives for the disc's titles.
#pragma once

#include "app/dialogs/standard_dialog.h"
#include "app/video/menus/menu_preview_control.h"
#include "app/video/menus/templates_panel.h"
#include "authoring/menus/template_editing.h"

namespace tolvane {

class MenuTemplateDialog : public StandardDialog {
public:
    enum Id {
        kGalleryFrame = 104,
        kEditFrame = 105,
        kPreview = 106,
        kTitleLabel = 111,
        kTitle = 112,
        kSubtitleLabel = 113,
        kSubtitle = 114,
        kAlignLabel = 117,
        kAlignLeft = 118,
        kAlignCentre = 119,
        kAlignRight = 120,
        kPageLabel = 123,
        kPreviousPage = 124,
        kNextPage = 125,
        kSeparator = 126,
        kFitFrame = 127,
        kFitNone = 130, // these four are in the order of BackgroundMode
        kFitCrop = 131,
        kFitLetterbox = 132,
        kFitStretch = 133,
        kChooseBackground = 134,
        kTitleEdited = 5003,
        kSubtitleEdited = 5004,
    };

    // The previews are built in the manager, which has the disc's titles. Confirming saves the menu as the working
    // copy, and leaves its pages and its menu type in the manager.
    explicit MenuTemplateDialog(LMovieManager& manager);

private:
    // A margin past the edit frame, so that the dialog fits a screen 1024 pixels wide; the layout checks it.
    static constexpr int kWidth = 1010;

    void OnWindowReady() override { m_panel.FillGallery(); }
    bool OnOK() override;
    void UpdateControls() override;
    void OnCommand(int command, intptr_t extra) override;

    // menu_template_layout.cpp
    void CreateControls() override;
    void AddPreview();

    void OnTemplateSelected();
    void OnCaptionEdited(MenuCaption caption);
    void ApplyCaption(MenuCaption caption);
    void ShowCaption(MenuCaption caption, std::string_view text);
    void ChooseBackground();
    void TurnPage(int step);

    // A change that leaves the template unusable is reported and undone.
    void Edit(const std::function<void(MenuTemplate&)>& change);
    TemplateOutcome BuildPreviewPages();
    void ShowPreview();
    // Names what stood in the way.
    void ReportTemplateError(const TemplateOutcome& outcome);

    LMovieManager& m_manager;
    int m_page = 0;

    // The user's own captions follow from one template to the next, while a template's own ones do not.
    bool m_captionsEdited = false;
    bool m_captionsShown = false;
    bool m_showingCaption = false;

    LCoolButtonContainer m_buttons;
    LMenuPreviewImageControl m_preview;
    TemplatesPanel m_panel;
};

} // namespace tolvane
