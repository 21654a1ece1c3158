// A large button with a title and a note below it. Windows make one with AddCommandLinkButton.
#pragma once

#include "gui/paint/paint_control.h"

namespace tolvane {

// Keeps its look in two flags that the mouse handlers set through SetLook: entering gives hover,
// pressing gives both, leaving clears both. The title and note are strings of its own, which
// measuring and painting can use at any later time.
class LCommandLinkButton : public LPaintControl {
public:
    LCommandLinkButton(std::string_view title, std::string_view note);

    void Attach(LWindowBase& window, int id) override;
    const std::string& GetTitle() const { return m_title; }
    LSize GetPreferredSize() const;
    void Paint(LPaintContext& context) override;

protected:
    void OnMouseEnter() override { SetLook(true, false); }
    // A leave during a press drops the pressed look too, so the next enter brings back hover
    // alone.
    void OnMouseLeave() override { SetLook(false, false); }
    void OnLButtonDown(int, int) override { SetLook(true, true); }
    void OnLButtonUp(int x, int y) override;
    bool OnKeyDown(LKey key) override;

private:
    struct TextSizes {
        LSize title;
        LSize note;
    };

    TextSizes MeasureTexts() const;
    void SetLook(bool hovered, bool pressed);
    void PostCommand() const;

    std::string m_title;
    std::string m_note;
    bool m_hovered = false;
    bool m_pressed = false;
};

} // namespace tolvane
