// The base of every owner-drawn control. The window adds a view (AddPaintControl); the control attaches itself to it
// and from then on gets its painting, its mouse events and its keys.
#pragma once

#include "gui/core/key_handler.h"
#include "gui/core/mouse_handler.h"
#include "gui/core/window_base.h"
#include "gui/paint/cursor.h"
#include "gui/paint/paint_context.h"

#include <memory>
#include <string>

namespace tolvane {

class LWindow;
class PaintView;

struct AreaToolTip {
    std::string text; // none when empty
    LRectangle area;  // the tip goes when the pointer leaves this
};

enum class FocusPolicy { Never, ByClick, ByClickOrTab };

// While it is not attached every operation does nothing and answers zero. It is detached when its window goes.
// Mouse moves arrive only from inside the control, unless it has captured the mouse.
class LPaintControl : protected LKeyHandler {
public:
    LPaintControl() : m_mouse(*this) {}
    ~LPaintControl() override { LPaintControl::Detach(); }

    // Does nothing unless the id names a paint view.
    virtual void Attach(LWindowBase& window, int id);
    virtual void Detach();
    // Attaches a control that then belongs to its view.
    static void AttachAndHandOver(std::unique_ptr<LPaintControl> control, LWindowBase& window, int id);

    bool IsAttached() const { return m_view != nullptr; }
    LWindow* GetWindow() const;
    int GetControlId() const { return m_id; }
    // The view that is painted on.
    ViewHandle GetView() const;

    // What can be seen of the control; for one that scrolls, without its frame and scrollers.
    virtual LSize GetVisibleSize() const;
    int GetWidth() const { return GetVisibleSize().width; }
    int GetHeight() const { return GetVisibleSize().height; }
    LRectangle GetBounds() const { return LRectangle::FromSize(GetVisibleSize()); }
    virtual int GetScrollX() const { return 0; }
    virtual int GetScrollY() const { return 0; }

    bool IsVisible() const { return IsHandleVisible(GetView()); }
    bool IsEnabled() const { return IsHandleEnabled(GetView()); }
    bool HasFocus() const;
    void TakeFocus();

    void Invalidate();
    void InvalidateRectangle(const LRectangle& rect);
    // Paints at once.
    void UpdateNow();

    void CaptureMouse() { m_mouse.CaptureMouse(); }
    bool HasMouseCapture() const { return m_mouse.HasMouseCapture(); }
    void SetCursorShape(CursorShape shape) { SetViewCursor(GetView(), shape); }

    // Hands a numbered event to the window's LInterWinMessageHandler.
    bool SendCommandToParent(int event, int64_t data1 = 0, int64_t data2 = 0);

    virtual void Paint(LPaintContext& context) = 0;
    // Asked when the pointer has rested on the control.
    virtual AreaToolTip GetToolTipAt(int /*x*/, int /*y*/) const { return {}; }

protected:
    // A handler may destroy the window, and with it the control, provided that it does nothing afterwards.
    virtual void OnMouseEnter() {}
    virtual void OnMouseLeave() {}
    virtual void OnMouseMove(int /*x*/, int /*y*/) {}
    virtual void OnLButtonDown(int /*x*/, int /*y*/) {}
    virtual void OnLButtonDblClk(int /*x*/, int /*y*/) {}
    virtual void OnLButtonUp(int /*x*/, int /*y*/) {}
    virtual void OnRButtonDown(int /*x*/, int /*y*/) {}
    virtual void OnRButtonUp(int /*x*/, int /*y*/) {}
    virtual void OnMouseWheel(int /*x*/, int /*y*/, int /*delta*/) {}
    virtual void OnMouseHWheel(int /*x*/, int /*y*/, int /*delta*/) {}
    virtual void OnSize() {}
    virtual void OnVisibilityChanged(bool /*shown*/) {}

    // By click at first; set it after Attach.
    void SetFocusPolicy(FocusPolicy policy);
    void SetDimWhenDisabled(bool dim) { m_dimWhenDisabled = dim; }
    // Clips all painting to a rounded rectangle one pixel inside the control.
    void SetCornerRadius(float radius) { m_cornerRadius = radius; }

    void Bind(LWindowBase& window, int id, PaintView* view);

private:
    friend class PaintView;

    class MouseForwarder : public LMouseHandler {
    public:
        explicit MouseForwarder(LPaintControl& owner) : m_owner(owner) {}

        void OnMouseEnter() override { m_owner.OnMouseEnter(); }
        void OnMouseLeave() override { m_owner.OnMouseLeave(); }
        void OnMouseMove(int x, int y) override;
        void OnLButtonDown(int x, int y) override { m_owner.OnLButtonDown(x, y); }
        void OnLButtonDblClk(int x, int y) override { m_owner.OnLButtonDblClk(x, y); }
        void OnLButtonUp(int x, int y) override { m_owner.OnLButtonUp(x, y); }
        void OnRButtonDown(int x, int y) override { m_owner.OnRButtonDown(x, y); }
        void OnRButtonUp(int x, int y) override { m_owner.OnRButtonUp(x, y); }
        void OnMouseWheel(int x, int y, int delta) override { m_owner.OnMouseWheel(x, y, delta); }
        void OnMouseHWheel(int x, int y, int delta) override { m_owner.OnMouseHWheel(x, y, delta); }

    private:
        LPaintControl& m_owner;
    };

    MouseForwarder m_mouse;
    PaintView* m_view = nullptr;
    WindowRef m_window;
    int m_id = 0;
    bool m_dimWhenDisabled = true;
    float m_cornerRadius = 0;
};

// The control that is attached to a view, or to the drawing inside a scroll view.
LPaintControl* FindPaintControlForView(ViewHandle view);

} // namespace tolvane
