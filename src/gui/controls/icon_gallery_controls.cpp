#include "gui/controls/icon_gallery_controls.h"

#include "gui/controls/thumbnail_grid.h"

namespace tolvane {

LThumbnailGrid* LIconGalleryControls::FindGrid(int id) const
{
    return LThumbnailGrid::FromView(GetControlHandle(id));
}

void LIconGalleryControls::AddIconGallery(int id, int x, int y, int width, int height)
{
    AddScrollPaintControl(id, {.verticalScroller = true}, {x, y, width, height});
    LPaintControl::AttachAndHandOver(std::make_unique<LThumbnailGrid>(), *this, id);
}

void LIconGalleryControls::AttachIconGallery(int id)
{
    if (LThumbnailGrid* grid = FindGrid(id))
        grid->UpdateLayout();
}

void LIconGalleryControls::DetachIconGallery(int id)
{
    if (LThumbnailGrid* grid = FindGrid(id))
        grid->Detach();
}

void LIconGalleryControls::SetIconGalleryOption(int id, int selectionCommand)
{
    if (LThumbnailGrid* grid = FindGrid(id))
        grid->SetSelectionCommand(selectionCommand);
}

void LIconGalleryControls::SetIconGalleryCellSize(int id, int width, int height)
{
    LThumbnailGrid* grid = FindGrid(id);
    if (!grid)
        return;
    grid->SetCellWidth(width);
    grid->SetCellHeight(height);
    grid->UpdateLayout();
}

void LIconGalleryControls::SetIconGalleryIcons(int id, std::span<const ImageId> icons, LSize iconSize)
{
    LThumbnailGrid* grid = FindGrid(id);
    if (!grid)
        return;
    if (iconSize.width != 0)
        grid->SetIconWidth(iconSize.width);
    if (iconSize.height != 0)
        grid->SetIconHeight(iconSize.height);
    grid->SetIcons(icons);
}

int LIconGalleryControls::AddIconGalleryItem(int id, std::string_view caption, int iconIndex, LItemData data,
                                             int section)
{
    LThumbnailGrid* grid = FindGrid(id);
    if (!grid)
        return LThumbnailGrid::kNone;
    const int index = grid->AddItem(iconIndex, caption, data, section);
    grid->UpdateLayout();
    return index;
}

int LIconGalleryControls::AddIconGalleryGroupItem(int id, std::string_view caption, const LGuiImage& icon,
                                                  LItemData data, LSize iconSize, int section)
{
    LThumbnailGrid* grid = FindGrid(id);
    if (!grid)
        return LThumbnailGrid::kNone;
    if (grid->GetIconSize().width == 0)
        grid->SetIconWidth(iconSize.width);
    if (grid->GetIconSize().height == 0)
        grid->SetIconHeight(iconSize.height);
    return AddIconGalleryItem(id, caption, grid->AddIcon(icon), data, section);
}

void LIconGalleryControls::ClearIconGallery(int id)
{
    if (LThumbnailGrid* grid = FindGrid(id))
        grid->Clear();
}

LItemData LIconGalleryControls::GetIconGalleryItemData(int id, int index) const
{
    const LThumbnailGrid* grid = FindGrid(id);
    return grid ? grid->GetItemAt(index) : LItemData{};
}

void LIconGalleryControls::SelectIconGalleryItem(int id, int index)
{
    if (LThumbnailGrid* grid = FindGrid(id))
        grid->SelectItem(index);
}

void LIconGalleryControls::SelectIconGalleryItemByText(int id, std::string_view caption)
{
    if (LThumbnailGrid* grid = FindGrid(id))
        grid->SelectByText(caption, true);
}

int LIconGalleryControls::GetIconGallerySelection(int id) const
{
    const LThumbnailGrid* grid = FindGrid(id);
    return grid ? grid->GetSelection() : LThumbnailGrid::kNone;
}

std::string LIconGalleryControls::GetIconGallerySelectedText(int id) const
{
    const LThumbnailGrid* grid = FindGrid(id);
    return grid ? grid->GetSelectedItemText() : std::string();
}

void LIconGalleryControls::ScrollIconGalleryToItem(int id, int index)
{
    if (LThumbnailGrid* grid = FindGrid(id))
        grid->ScrollToItem(index);
}

} // namespace tolvane
