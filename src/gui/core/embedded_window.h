// A window inside another window, with controls, commands and a layout of its own: a page of a wizard, say.
#pragma once

#include "gui/core/dialog_window.h"

namespace tolvane {

class LEmbeddedWindow : public LDialogWindow {
public:
    // A scroll bar appears only while the layout needs more room than there is.
    explicit LEmbeddedWindow(bool horizontalScroller = false, bool verticalScroller = false);

    // These put the window at the parent's top left and run OnInit. It goes with its parent at the latest.
    void Create(LWindow& parent, int width, int height);
    void CreateWithLayout(LWindow& parent, const LDialogGenData& page);
    void Destroy() { DestroyWindow(); }

    // In the parent's client pixels.
    void SetPosition(const PixelRect& rect);

    // The size of what is scrolled; without scroll bars, of the window. 0 stands for the parent's.
    void SetContentSize(int width, int height);

    void Relayout();
    virtual void Enable(bool enable) { EnableWindow(enable); }

    void OnHelp() override { PostCommandToTarget(kCommandHelp); }
    void ArrangeLayout(const PixelRect& rect) override;
    void RelayoutControls() override { Relayout(); }
    void SetRect(const PixelRect& rect, bool = false) override { SetPosition(rect); }
    void SetSize(int width, int height) override { SetContentSize(width, height); }

private:
    bool IsScrollable() const { return m_horizontalScroller || m_verticalScroller; }
    bool Attach(LWindow& parent);
    void Initialise(PixelSize size);
    PixelSize GetViewportFor(PixelSize content) const;
    void ResizeScrolledView();

    const bool m_horizontalScroller;
    const bool m_verticalScroller;
    PixelSize m_contentSize;
};

} // namespace tolvane
