/*
 * Keeps the image as given and a scaled copy, so repeated painting need not scale again; SetImage
 * drops the copy.
 */
#include "app/video/menus/menu_preview_control.h"

namespace tolvane {

void LMenuPreviewImageControl::SetImage(LGuiImage image)
{
    m_image = std::move(image);
    m_scaled.Release();
    Invalidate();
}

void LMenuPreviewImageControl::Paint(LPaintContext& context)
{
    if (m_scaled.GetSize() != GetVisibleSize())
        m_scaled.CopyScaled(m_image, GetWidth(), GetHeight());
    m_scaled.DrawNatural(context, 0, 0);
}

} // namespace tolvane
