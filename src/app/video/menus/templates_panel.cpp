#include "app/video/menus/templates_panel.h"

#include "app/video/menus/template_download_dialog.h"
#include "authoring/menus/template_store.h"
#include "gui/controls/video_picture_control.h"
#include "gui/paint/image_paint_context.h"

namespace tolvane {
namespace {

constexpr LSize kIconSize{64, 64};

// In its own shape, in the middle of a transparent square.
LGuiImage MakeIcon(const MenuTemplate& source)
{
    LGuiImage picture;
    picture.SetFromImageBuffer(source.LoadIcon());
    const LRectangle place = FitRectKeepAspect(kIconSize, picture.GetSize());
    picture.Resample(place.Width(), place.Height());

    LImageBuffer square(ImagePixelFormat::Bgra, kIconSize.width, kIconSize.height);
    square.ClearPixels();
    {
        LImagePaintContext context(square);
        picture.DrawNatural(context, place.left, place.top);
    }
    picture.SetFromImageBuffer(square);
    return picture;
}

} // namespace

void TemplatesPanel::OnInit()
{
    AddStaticTextAt(kHeading, "Templates", {}, 18, 10, 261, kLineHeight);
    AddIconGallery(kGallery, 18, 34, 261, 432);
    SetIconGalleryCellSize(kGallery, 80, 2 * kLineHeight + 68);
    SetIconGalleryOption(kGallery, kTemplateSelected);
    AddStaticTextAt(kDescription, "", {}, 18, 474, 261, 89);
    AddSeparator(kSeparator, 18, 571, 261);

    constexpr std::string_view kCheckText = "Check for New Templates...";
    const int width = GetTextWidth(kCheckText) + 4 * kControlGap;
    AddPushButton(kCheckForNew, kCheckText, (kSize.width - width) / 2, 587, width, kLineHeight);
}

void TemplatesPanel::FillGallery()
{
    const MenuTemplate* selected = GetSelected();
    const std::string wanted = selected ? selected->GetFolder() : GetCurrentTemplateFolder();
    ClearIconGallery(kGallery);
    m_templates = LoadMenuTemplates();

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
        GetParentWindow()->SendCommandToSelf(kTemplateSelected);
    } else {
        LEmbeddedWindow::OnCommand(command, extra);
    }
}

} // namespace tolvane
