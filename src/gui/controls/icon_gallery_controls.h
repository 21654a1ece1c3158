// A window's icon galleries: scrolling grids of icons with captions. An index of -1 is no item.
#pragma once

#include "gui/core/item_data.h"
#include "gui/core/paint_controls.h"
#include "gui/paint/gui_image.h"

#include <span>
#include <string>

namespace tolvane {

class LThumbnailGrid;

class LIconGalleryControls : public virtual LPaintControls {
public:
    // The gallery is ready for use, and goes with its window.
    void AddIconGallery(int id, int x, int y, int width, int height);
    // Lays it out anew.
    void AttachIconGallery(int id);
    // Leaves an empty view, on which the other calls do nothing.
    void DetachIconGallery(int id);

    // The command that a change of selection sends, whether the user or the program made it.
    void SetIconGalleryOption(int id, int selectionCommand);
    void SetIconGalleryCellSize(int id, int width, int height);
    // Replaces the icons that AddIconGalleryItem refers to. A width or height of 0 stays as it is.
    void SetIconGalleryIcons(int id, std::span<const ImageId> icons, LSize iconSize);

    int AddIconGalleryItem(int id, std::string_view caption, int iconIndex, LItemData data = {}, int section = -1);
    // The first item gives its size to all icons.
    int AddIconGalleryGroupItem(int id, std::string_view caption, const LGuiImage& icon, LItemData data, LSize iconSize,
                                int section = -1);
    void ClearIconGallery(int id);
    LItemData GetIconGalleryItemData(int id, int index) const;

    void SelectIconGalleryItem(int id, int index);
    // The whole caption, in any letter case.
    void SelectIconGalleryItemByText(int id, std::string_view caption);
    int GetIconGallerySelection(int id) const;
    std::string GetIconGallerySelectedText(int id) const;
    void ScrollIconGalleryToItem(int id, int index);

private:
    LThumbnailGrid* FindGrid(int id) const;
};

} // namespace tolvane
