/*
 * Translates Qt mouse events into the virtual calls of LMouseHandler. Each attached handler has a
 * MouseFilter on its view, which computes positions and picks the call. While a handler holds the
 * capture, a single MouseCapture filters the whole application and feeds button events and moves
 * to the holder's MouseFilter, whatever widget they were meant for. A handler may detach or die
 * inside any call, so both filters are deleted through the event loop and leave the handler alone
 * after calling it.
 */
#include "gui/core/mouse_handler.h"

#include "gui/widgets/native_control.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>

#include <cmath>

namespace tolvane {
namespace {

constexpr int kDeltaPerWheelLine = 8;
constexpr LSize kPointerSize{11, 17};

bool IsButtonOrMove(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
           type == QEvent::MouseButtonRelease || type == QEvent::MouseMove;
}

// The widget whose top-left corner is the origin of a view's mouse positions.
const QWidget* VisiblePartOf(const QWidget* view)
{
    // A QScrollArea places its widget inside a viewport, so the area is the grandparent. With the
    // content scrolled down by 40 pixels, a pointer 10 pixels below the viewport's top gives y =
    // 10, not 50.
    const QWidget* parent = view->parentWidget();
    const auto* area = parent ? qobject_cast<const QScrollArea*>(parent->parentWidget()) : nullptr;
    return area && area->widget() == view ? parent : view;
}

} // namespace

// Turns the events of a view into calls of a handler. After any such call the handler may be gone.
class MouseFilter : public QObject {
public:
    MouseFilter(LMouseHandler& handler, QWidget& view) : m_handler(&handler), m_view(&view)
    {
        // Without tracking, Qt sends moves only while a button is held.
        view.setMouseTracking(true);
        view.installEventFilter(this);
    }

    LMouseHandler* Handler() const { return m_handler; }
    QWidget* View() const { return m_view; }

    // Cuts the link to the handler at once, but leaves the object alive for an event that is still
    // passing through it.
    void Dismiss()
    {
        m_handler = nullptr;
        deleteLater();
    }

    void DispatchMouse(const QMouseEvent& event) const
    {
        const auto [x, y] = PositionOf(event);
        const bool left = event.button() == Qt::LeftButton;
        // On macOS, Qt reports the Control key as MetaModifier, so a Control-click counts as a
        // right click.
        const bool right = event.button() == Qt::RightButton || (left && event.modifiers() & Qt::MetaModifier);
        const bool released = event.type() == QEvent::MouseButtonRelease;
        // Moves are tested first because they carry no button. Each branch makes one call and
        // touches nothing after it. A second right press goes to OnRButtonDown, and the middle
        // button calls nothing.
        if (event.type() == QEvent::MouseMove)
            m_handler->OnMouseMove(x, y);
        else if (right)
            released ? m_handler->OnRButtonUp(x, y) : m_handler->OnRButtonDown(x, y);
        else if (left && event.type() == QEvent::MouseButtonDblClick)
            m_handler->OnLButtonDblClk(x, y);
        else if (left)
            released ? m_handler->OnLButtonUp(x, y) : m_handler->OnLButtonDown(x, y);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!m_handler || !m_view)
            return false;
        // Tested before the enabled state, so that a view disabled under the pointer still learns
        // that the pointer has left.
        if (event->type() == QEvent::Leave)
            m_handler->OnMouseLeave();
        else if (!m_view->isEnabled())
            return false;
        else if (event->type() == QEvent::Enter)
            m_handler->OnMouseEnter();
        else if (event->type() == QEvent::Wheel)
            DispatchWheel(static_cast<QWheelEvent&>(*event));
        else if (IsButtonOrMove(event->type()))
            return FilterMouse(static_cast<QMouseEvent&>(*event));
        return false;
    }

private:
    // The event stops here, so that the views around this one do not take it for their own.
    bool FilterMouse(QMouseEvent& event)
    {
        // Taking the focus from an edit control can run other code, which may detach the handler
        // or destroy the view. The filter itself is checked first, as its members can be read only
        // while it exists.
        const QPointer<QObject> alive(this);
        if (event.type() == QEvent::MouseButtonPress)
            LoseEditControlFocus(m_view);
        if (alive && m_handler && m_view)
            DispatchMouse(event);
        event.accept();
        return true;
    }

    // Fine wheels and touchpads report fractions of a notch, which add up to lines.
    QPoint WheelDelta(const QWheelEvent& event)
    {
        // Pixel deltas are used only from devices that report scroll phases; other wheels are
        // counted in notches.
        if (!event.pixelDelta().isNull() && event.phase() != Qt::NoScrollPhase)
            return event.pixelDelta();
        constexpr int kNotch = QWheelEvent::DefaultDeltasPerStep;
        m_wheelAngle += event.angleDelta();
        const QPoint lines(m_wheelAngle.x() / kNotch, m_wheelAngle.y() / kNotch);
        // Keeps the rest for the next event. With 120 units to a notch, three events of 50 give 0,
        // 0 and then one line, reported as 8, with 30 left over. Division truncates toward zero,
        // so both directions behave alike.
        m_wheelAngle -= lines * kNotch;
        return lines * kDeltaPerWheelLine;
    }

    void DispatchWheel(const QWheelEvent& event)
    {
        const auto [x, y] = PositionOf(event);
        const QPoint delta = WheelDelta(event);
        // One event makes at most one call, and the vertical part wins.
        if (delta.y() != 0)
            m_handler->OnMouseWheel(x, y, delta.y());
        else if (delta.x() != 0)
            m_handler->OnMouseHWheel(x, y, delta.x());
    }

    LPoint PositionOf(const QSinglePointEvent& event) const
    {
        // Starts from the global position, because a captured event may belong to another widget
        // with its own origin.
        const QPointF position = VisiblePartOf(m_view)->mapFromGlobal(event.globalPosition());
        // Rounds down, so that -0.5 becomes -1 and stays outside the view instead of turning into
        // pixel 0.
        return {static_cast<int>(std::floor(position.x())), static_cast<int>(std::floor(position.y()))};
    }

    LMouseHandler* m_handler;
    QPointer<QWidget> m_view;
    QPoint m_wheelAngle; // short of a notch
};

namespace {

// Watches the whole program for as long as a handler holds the capture.
class MouseCapture : public QObject {
public:
    static MouseFilter* Holder() { return s_current ? s_current->m_holder : nullptr; }

    static void Begin(MouseFilter& holder)
    {
        End();
        s_current = new MouseCapture(holder);
    }

    static void End()
    {
        // Clears s_current first, so that Holder is null at once. The deletion waits because End
        // may be called from this object's own eventFilter.
        if (MouseCapture* capture = std::exchange(s_current, nullptr)) {
            qApp->removeEventFilter(capture);
            capture->deleteLater();
        }
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (Interrupts(receiver, event->type())) {
            End();
            // The event that ended the capture goes on to its receiver.
            return false;
        }
        // The application filter also sees events bound for objects that are not widgets, such as
        // native window objects; those pass through.
        if (!receiver->isWidgetType() || !IsButtonOrMove(event->type()))
            return false;
        event->accept();
        m_holder->DispatchMouse(static_cast<QMouseEvent&>(*event));
        // Application filters run before a widget's own, so stopping the event here keeps the
        // holder's MouseFilter from dispatching it a second time.
        return true;
    }

private:
    explicit MouseCapture(MouseFilter& holder) : QObject(qApp), m_holder(&holder) { qApp->installEventFilter(this); }

    // Whether the view has gone, or a menu, a dialog or another program has taken the user away from it.
    bool Interrupts(const QObject* receiver, QEvent::Type type) const
    {
        const QWidget* view = m_holder->View();
        if (!view || QApplication::activePopupWidget())
            return true;
        return (receiver == view || receiver == view->window()) &&
               (type == QEvent::WindowDeactivate || type == QEvent::WindowBlocked || type == QEvent::Hide);
    }

    // Becomes null by itself if the application object deletes the capture as its child.
    static inline QPointer<MouseCapture> s_current;
    MouseFilter* m_holder;
};

} // namespace

void LMouseHandler::Attach(LWindowBase& window)
{
    AttachToView(window.GetView());
}

void LMouseHandler::AttachToView(ViewHandle view)
{
    Detach();
    if (view)
        m_filter = new MouseFilter(*this, *view);
}

void LMouseHandler::Detach()
{
    // The capture keeps a plain pointer to the filter, so it has to end before the filter is
    // dismissed.
    if (HasMouseCapture())
        ReleaseMouseCapture();
    if (m_filter)
        std::exchange(m_filter, nullptr)->Dismiss();
}

LMouseHandler* LMouseHandler::CaptureMouse()
{
    // Read before Begin replaces the holder. The previous handler gets no call about its loss, and
    // without a filter or a living view nothing changes hands.
    LMouseHandler* previous = MouseCapture::Holder() ? MouseCapture::Holder()->Handler() : nullptr;
    if (m_filter && m_filter->View() && previous != this)
        MouseCapture::Begin(*m_filter);
    return previous;
}

bool LMouseHandler::HasMouseCapture() const
{
    // Without the first test, a detached handler would match when nobody holds the capture, as
    // both pointers would be null.
    return m_filter && MouseCapture::Holder() == m_filter;
}

void ReleaseMouseCapture()
{
    MouseCapture::End();
}

bool IsMouseButtonDown(MouseButton button)
{
    // This is the state as of the events Qt has processed, which can lag behind the hardware while
    // events are pending.
    const Qt::MouseButtons down = QGuiApplication::mouseButtons();
    return (button == MouseButton::Left && down & Qt::LeftButton) ||
           (button == MouseButton::Middle && down & Qt::MiddleButton) ||
           (button == MouseButton::Right && down & Qt::RightButton);
}

LPoint GetMouseScreenPixel()
{
    const QPoint position = QCursor::pos();
    return {position.x(), position.y()};
}

LRectangle GetMousePositionInView(ViewHandle view)
{
    const LPoint position = view ? ScreenPointToView(view, GetMouseScreenPixel()) : GetMouseScreenPixel();
    return LRectangle::FromSize(kPointerSize).Moved(position.x, position.y);
}

} // namespace tolvane
