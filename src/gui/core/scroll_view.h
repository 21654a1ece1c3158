// Drives a scroll view and the document inside it. The document is never smaller than what can be seen of it.
#pragma once

#include "gui/core/view.h"

#include <memory>

namespace tolvane {

class LWindowBase;

// While it has no scroll view every operation does nothing and answers zero.
class LScrollView {
public:
    LScrollView();
    virtual ~LScrollView();

    // Takes the scroll view of that id; without one, adds one around an empty paint view. Once only.
    void Embed(LWindowBase& window, int id);
    // Takes a scroll view that has a document. Once only.
    void Adopt(ViewHandle scrollView);
    // Lets go of the views, which stay with their window.
    void Release();

    void SetFrame(const PixelRect& rect);
    PixelRect GetFrame() const;

    // The size that the document needs.
    void SetContentSize(LSize size);
    LSize GetContentSize() const { return m_contentSize; }
    // The room inside the frame and the scrollers that are shown.
    LSize GetViewportSize() const;
    // The same if no scroller were shown.
    LSize GetLargestViewportSize() const;

    bool IsVerticalScrollerShown() const;
    bool IsHorizontalScrollerShown() const;
    // The room that a scroller takes when it is shown.
    int GetScrollerThickness() const;

    // The document's point at the top-left corner of the viewport.
    LPoint GetScrollPosition() const;
    // Stops at either end of the document.
    void ScrollTo(int y);

protected:
    virtual void OnScroll() {}
    virtual void OnFrameResized() {}

private:
    class Link;

    std::unique_ptr<Link> m_link;
    LSize m_contentSize;
};

} // namespace tolvane
