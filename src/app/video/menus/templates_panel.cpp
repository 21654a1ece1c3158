/*
 * Shows the menu templates as a gallery of icons with a description and a button that looks for
 * new ones. FillGallery loads the templates into m_templates and adds one gallery item for each,
 * so a gallery index is also an index into that vector. GetSelected relies on this and hands out a
 * pointer into the vector, which holds only until the next fill. Selecting an item updates the
 * description here and is then passed on to the parent window.
 */
#include "app/video/menus/templates_panel.h"

#include "app/video/menus/template_download_dialog.h"
#include "authoring/menus/template_store.h"
#include "gui/controls/video_picture_control.h"
#include "gui/paint/image_paint_context.h"

namespace tolvane {
namespace {

constexpr LSize kIconSize{64, 64};
constexpr std::string_view kCheckText = "Check for New Templates...";

// In its own shape, in the middle of a transparent square.
LGuiImage MakeIcon(const MenuTemplate& source)
{
    LGuiImage picture;
    picture.SetFromImageBuffer(source.LoadIcon());
    // A picture of 128 x 96 becomes 64 x 48, which leaves 8 clear rows above it and 8 below.
    const LRectangle place = FitRectKeepAspect(kIconSize, picture.GetSize());
    picture.Resample(place.Width(), place.Height());

    LImageBuffer square(ImagePixelFormat::Bgra, kIconSize.width, kIconSize.height);
    square.ClearPixels();
    {
        // The block ends the paint context before the square is read, so that the drawing is
        // finished by then.
        LImagePaintContext context(square);
        picture.DrawNatural(context, place.left, place.top);
    }
    picture.SetFromImageBuffer(square);
    return picture;
}

} // namespace

// The controls are created without a place or size here, and ArrangeBelowHeader gives them theirs.
void TemplatesPanel::Setup()
{
    AddIconGallery(kGallery, 0, 0, 0, 0);
    // A cell holds the icon's 64 pixels, 4 more and two lines for the name.
    SetIconGalleryCellSize(kGallery, 80, 2 * kLineHeight + 68);
    SetIconGalleryOption(kGallery, kTemplateSelected);
    AddStaticText(kDescription, "");
    AddSeparator(kSeparator, 0, 0, 0);
    AddButton(kCheckForNew, kCheckText);
}

// From the bottom up; the gallery takes what is left.
void TemplatesPanel::ArrangeBelowHeader(const PixelRect& area)
{
    constexpr int kDescriptionHeight = 89;
    const int left = area.x + kDialogMarginX;
    const int width = area.width - 2 * kDialogMarginX;
    // Measured from the caption, so the button grows with the font or a longer text.
    const int buttonWidth = GetTextWidth(kCheckText) + 4 * kControlGap;
    const int buttonTop = area.Bottom() - kDialogMarginY - kLineHeight;
    const int separatorTop = buttonTop - kDialogMarginY;
    const int descriptionTop = separatorTop - kRowGap - kDescriptionHeight;

    MoveControl(kCheckForNew, area.x + (area.width - buttonWidth) / 2, buttonTop, buttonWidth, kLineHeight);
    MoveControl(kSeparator, left, separatorTop, width, 2);
    MoveControl(kDescription, left, descriptionTop, width, kDescriptionHeight);
    MoveControl(kGallery, left, area.y, width, descriptionTop - kRowGap - area.y);
}

void TemplatesPanel::FillGallery()
{
    // Has to be asked before the gallery is cleared, as the answer comes from the gallery's
    // selection.
    const MenuTemplate* selected = GetSelected();
    // The folder is copied, because selected points into m_templates, which is replaced below.
    const std::string wanted = selected ? selected->GetFolder() : GetCurrentTemplateFolder();
    ClearIconGallery(kGallery);
    m_templates = LoadMenuTemplates();

    // Stays 0, the first template, when none has the wanted folder, for example after it was
    // removed.
    int index = 0;
    for (const MenuTemplate& entry : m_templates) {
        const int added = AddIconGalleryGroupItem(kGallery, entry.GetName(), MakeIcon(entry), {}, kIconSize);
        if (entry.GetFolder() == wanted)
            index = added;
    }
    SelectIconGalleryItem(kGallery, index);
    ScrollIconGalleryToItem(kGallery, index);
}

MenuTemplate* TemplatesPanel::GetSelected()
{
    const auto index = size_t(GetIconGallerySelection(kGallery));
    // A negative selection turns into a huge size_t, so this one comparison covers no selection as
    // well as an empty gallery.
    return index < m_templates.size() ? &m_templates[index] : nullptr;
}

void TemplatesPanel::OnCommand(int command, intptr_t extra)
{
    if (command == kCheckForNew) {
        if (CheckForNewTemplates(*GetTopLevelWindow()))
            FillGallery();
    } else if (command == kTemplateSelected) {
        const MenuTemplate* selected = GetSelected();
        SetStaticText(kDescription, selected ? selected->GetDescription() : "");
        // Sent on after the description is set, and the parent can then ask GetSelected for the
        // same template.
        GetParentWindow()->SendCommandToSelf(kTemplateSelected);
    } else {
        LHeaderPanel::OnCommand(command, extra);
    }
}

} // namespace tolvane
