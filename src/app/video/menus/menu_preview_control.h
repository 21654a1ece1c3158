// Shows a page of a disc menu, stretched over the control.
#pragma once

#include "gui/paint/gui_image.h"
#include "gui/paint/paint_control.h"

namespace tolvane {

class LMenuPreviewImageControl : public LPaintControl {
public:
    void SetImage(LGuiImage image);
    void Paint(LPaintContext& context) override;

private:
    LGuiImage m_image;
    LGuiImage m_scaled; // kept until the image or the control's size changes
};

} // namespace tolvane
