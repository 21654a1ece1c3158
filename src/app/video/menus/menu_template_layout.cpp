// The controls of the Disc Menu Creator.
#include "app/video/menus/menu_template_dialog.h"
#include "authoring/dvd/picture_format.h"

namespace tolvane {

void MenuTemplateDialog::AddPreview()
{
    constexpr PixelRect kRoom{337, 40, 676, 306};
    const bool wide = m_manager.IsBluRay() || DvdPictureFormat::Load(m_manager.settingsSection).wideScreen;
    const int width = wide ? kRoom.height * 16 / 9 : kRoom.height * 4 / 3;
    AddScrollPaintControl(kPreview, {}, {kRoom.x + (kRoom.width - width) / 2, kRoom.y, width, kRoom.height});
    m_preview.Attach(*this, kPreview);
}

void MenuTemplateDialog::CreateControls()
{
    AddGroupBox(kGalleryFrame, "", 18, 14, 301, 630);
    m_panel.Create(*this, TemplatesPanel::kSize.width, TemplatesPanel::kSize.height);
    m_panel.SetPosition({20, 20, TemplatesPanel::kSize.width, TemplatesPanel::kSize.height});

    AddGroupBox(kEditFrame, "", 325, 14, 702, 630);
    AddPreview();

    AddStaticTextAt(kTitleLabel, "Title:", {}, 337, 376, 96, kLineHeight);
    AddTextInput(kTitle, {}, 439, 374, 224);
    SetControlCommandForKey(kTitle, kTitleEdited);
    AddStaticTextAt(kSubtitleLabel, "Subtitle:", {}, 711, 376, 78, kLineHeight);
    AddTextInput(kSubtitle, {}, 789, 374, 224);
    SetControlCommandForKey(kSubtitle, kSubtitleEdited);

    AddStaticTextAt(kAlignLabel, "Text Alignment:", {}, 337, 415, 200, kLineHeight);
    AddButtonAt(kAlignLeft, "", {}, 543, 406, 80, 34);
    SetButtonImage(kAlignLeft, ImageId::AlignLeft);
    AddButtonAt(kAlignCentre, "Center", {}, 634, 406, 80, 34);
    AddButtonAt(kAlignRight, "", {}, 725, 406, 80, 34);
    SetButtonImage(kAlignRight, ImageId::AlignRight);

    AddStaticTextAt(kPageLabel, "Menu Preview:", {}, 337, 464, 240, kLineHeight);
    AddButtonAt(kPreviousPage, "Prev", {}, 583, 455, 80, 34);
    AddButtonAt(kNextPage, "Next", {}, 675, 455, 80, 34);
    AddSeparator(kSeparator, 337, 504, 676);

    AddGroupBox(kFitFrame, "Background Image Widescreen Fit", 337, 520, 676, 56);
    AddRadioButton(kFitNone, "None", 349, 546, 158, kLineHeight);
    AddRadioButton(kFitCrop, "Crop", 513, 546, 158, kLineHeight);
    AddRadioButton(kFitLetterbox, "Letterbox", 677, 546, 158, kLineHeight);
    AddRadioButton(kFitStretch, "Stretch", 841, 546, 158, kLineHeight);
    AddButtonAt(kChooseBackground, "Select custom image for this template...", {}, 337, 596, 676, 28);

    m_buttons.SetWindow(this);
    for (const int id : {kAlignLeft, kAlignCentre, kAlignRight, kPreviousPage, kNextPage, kChooseBackground})
        m_buttons.SetButtonBorderOnHover(id, true);
}

} // namespace tolvane
