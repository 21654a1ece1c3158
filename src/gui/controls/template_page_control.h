// Two small controls for choosing disc menu templates.
#pragma once

#include "gui/paint/gui_image.h"
#include "gui/paint/paint_control.h"

namespace tolvane {

class TemplateBackdropControl : public LPaintControl {
public:
    void Paint(LPaintContext& context) override { context.FillRect({200, 200, 200}, context.GetBoundsRect()); }
};

// A picture with a caption, which can be clicked.
class TemplatePageControl : public LPaintControl {
public:
    // TemplatePageControl holds only a plain pointer to its owner, null by default, and never
    // deletes it. An owner that goes away first would leave that pointer dangling.
    class Owner {
    public:
        virtual ~Owner() = default;
        virtual std::string GetPageCaption() const = 0;
        virtual void OnPageClicked() = 0;
    };

    explicit TemplatePageControl(Owner* owner = nullptr) : m_owner(owner) {}

    void SetNumber(ImageId picture);
    void SetAlternate(bool alternate);
    void SetColor(LGuiColor captionColor);
    void SetFont(const LGuiFont& captionFont);

    void Paint(LPaintContext& context) override;

protected:
    // The capture brings the release to OnLButtonUp even when the pointer has left the control by
    // then, so a press does not stay without its end.
    void OnLButtonDown(int, int) override { CaptureMouse(); }
    void OnLButtonUp(int x, int y) override;

private:
    Owner* m_owner;
    ImageId m_picture = ImageId::TemplatePage;
    bool m_alternate = false;
    LGuiColor m_color = kWhite;
    LGuiFont m_font;
};

} // namespace tolvane
