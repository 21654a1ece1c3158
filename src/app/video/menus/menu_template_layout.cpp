// The controls of the Disc Menu Creator.
#include "app/video/menus/menu_template_dialog.h"
#include "authoring/dvd/picture_format.h"

namespace tolvane {
namespace {

// The right-hand side, inside its frame. With the templates beside it, the dialog fits a screen 1024 pixels wide.
constexpr int kEditLeft = 337;
constexpr int kEditWidth = 646;
constexpr int kEditRight = kEditLeft + kEditWidth;

} // namespace

// Centres the preview in its room, in the shape of the disc's picture. Blu-ray and widescreen DVD
// get 306 * 16 / 9 = 544 pixels of width, starting at 337 + (646 - 544) / 2 = 388. Other DVDs get
// 306 * 4 / 3 = 408 pixels, starting at 456.
void MenuTemplateDialog::AddPreview()
{
    constexpr PixelRect kRoom{kEditLeft, 40, kEditWidth, 306};
    // For a Blu-ray disc the left side already decides, and the DVD picture format is not loaded.
    const bool wide = m_manager.IsBluRay() || DvdPictureFormat::Load(m_manager.settingsSection).wideScreen;
    const int width = wide ? kRoom.height * 16 / 9 : kRoom.height * 4 / 3;
    AddScrollPaintControl(kPreview, {}, {kRoom.x + (kRoom.width - width) / 2, kRoom.y, width, kRoom.height});
    // Attaching goes by id, so the control has to be added first.
    m_preview.Attach(*this, kPreview);
}

void MenuTemplateDialog::CreateControls()
{
    AddGroupBox(kGalleryFrame, "", 18, 14, 301, 630);
    m_panel.Create(*this, TemplatesPanel::kSize.width, TemplatesPanel::kSize.height);
    m_panel.SetPosition({20, 20, TemplatesPanel::kSize.width, TemplatesPanel::kSize.height});

    // 983 + 14 + 13 makes 1010, so a change to the left or the width of the edit side stops the
    // build until kWidth follows.
    static_assert(kEditRight + 14 + 13 == kWidth, "the dialog ends a margin past the edit frame");
    AddGroupBox(kEditFrame, "", 325, 14, kEditRight + 14 - 325, 630);
    AddPreview();

    AddStaticTextAt(kTitleLabel, "Title:", {}, kEditLeft, 376, 96, kLineHeight);
    AddTextInput(kTitle, {}, 439, 374, 224);
    SetControlCommandForKey(kTitle, kTitleEdited);
    // Counted back from the right edge: the label starts at 681 and the field at 759, so that the
    // field ends at 983, flush with the separator and the fit frame below.
    AddStaticTextAt(kSubtitleLabel, "Subtitle:", {}, kEditRight - 224 - 78, 376, 78, kLineHeight);
    AddTextInput(kSubtitle, {}, kEditRight - 224, 374, 224);
    SetControlCommandForKey(kSubtitle, kSubtitleEdited);

    AddStaticTextAt(kAlignLabel, "Text Alignment:", {}, kEditLeft, 415, 200, kLineHeight);
    AddButtonAt(kAlignLeft, "", {}, 543, 406, 80, 34);
    SetButtonImage(kAlignLeft, ImageId::AlignLeft);
    AddButtonAt(kAlignCentre, "Center", {}, 634, 406, 80, 34);
    AddButtonAt(kAlignRight, "", {}, 725, 406, 80, 34);
    SetButtonImage(kAlignRight, ImageId::AlignRight);

    AddStaticTextAt(kPageLabel, "Menu Preview:", {}, kEditLeft, 464, 240, kLineHeight);
    AddButtonAt(kPreviousPage, "Prev", {}, 583, 455, 80, 34);
    AddButtonAt(kNextPage, "Next", {}, 675, 455, 80, 34);
    AddSeparator(kSeparator, kEditLeft, 504, kEditWidth);

    AddGroupBox(kFitFrame, "Background Image Widescreen Fit", kEditLeft, 520, kEditWidth, 56);
    // The division drops its remainder: 622 / 4 gives 155. The buttons start at 349, 504, 659 and
    // 814 and are 149 wide, so the last one ends at 963, within the frame's right edge at 983.
    constexpr int kFitSpacing = (kEditWidth - 24) / 4;
    constexpr std::string_view kFitNames[] = {"None", "Crop", "Letterbox", "Stretch"};
    // Both the id and the name come from mode, so kFitNames has to keep the order of the ids from
    // kFitNone to kFitStretch.
    for (int mode = 0; mode < 4; ++mode) {
        AddRadioButton(kFitNone + mode, kFitNames[mode], kEditLeft + 12 + mode * kFitSpacing, 546, kFitSpacing - 6,
                       kLineHeight);
    }
    AddButtonAt(kChooseBackground, "Select custom image for this template...", {}, kEditLeft, 596, kEditWidth, 28);

    m_buttons.SetWindow(this);
    for (const int id : {kAlignLeft, kAlignCentre, kAlignRight, kPreviousPage, kNextPage, kChooseBackground})
        m_buttons.SetButtonBorderOnHover(id, true);
}

} // namespace tolvane
