/*
 * Paints a gradient from white to the system's window colour, with the faded application image and
 * the product title on top.
 */
#include "app/mainwindow/logo_control.h"

#include "base/product.h"
#include "gui/paint/gui_image.h"

namespace tolvane {

void LQorLogoBackgroundControl::Paint(LPaintContext& context)
{
    constexpr int kLogoSize = 160;
    constexpr int kCaptionHeight = 56;
    constexpr float kLogoOpacity = 0.55f;

    const LGuiColor window = GetSystemColor(SystemColor::Window);
    FillAxialGradient(context, kWhite, window, GradientDirection::TopToBottom, GetBounds());

    // Image and caption are centred as one block, 216 high: in an area of 800 by 600 the image
    // starts at 320, 192 and the caption at y 352.
    const int left = (GetWidth() - kLogoSize) / 2;
    const int top = (GetHeight() - kLogoSize - kCaptionHeight) / 2;
    const int bottom = top + kLogoSize;
    LGuiImage(ImageId::Application).DrawInRect(context, {left, top, left + kLogoSize, bottom}, kLogoOpacity);
    context.SetFont(LGuiFont::CreateScaled(1.7f));
    context.SetTextColor(GetSystemColor(SystemColor::DisabledText));
    context.DrawTextCentred(kProductTitle, {0, bottom, GetWidth(), bottom + kCaptionHeight});
}

} // namespace tolvane
