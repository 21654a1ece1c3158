#include "gui/widgets/application.h"

#include "base/product.h"
#include "gui/controls/control_colors.h"
#include "gui/core/metrics.h"
#include "gui/widgets/key_events.h"
#include "gui/widgets/menu_bar.h"
#include "gui/widgets/qt_conversions.h"
#include "gui/widgets/qt_paint.h"

#include <QStyleFactory>
#include <QThread>
#include <QWidget>

#include <clocale>

namespace tolvane {

namespace {

// The art and the owner-drawn controls are made for a light background, so a dark desktop's colours will not do.
QPalette LightPalette()
{
    QPalette palette(QColor(239, 239, 239));
    palette.setColor(QPalette::Highlight, ToQColor(kAccentColor));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, Qt::blue);
    palette.setColor(QPalette::PlaceholderText, Qt::gray);
    return palette;
}

// The style frames the control that has the keyboard only once Tab has moved it, so that an arrow key could change
// a choice with no sign of where the keyboard was. A dialog shows it from the start, and elsewhere any key that moves
// or uses the focus shows it.
void ShowKeyboardFocusOfDialog(QWidget& window)
{
    if (window.windowType() == Qt::Dialog)
        window.setAttribute(Qt::WA_KeyboardFocusChange);
}

void ShowKeyboardFocus(const QKeyEvent& event)
{
    const LKey key = KeyEventToVirtualKey(event);
    QWidget* focused = QApplication::focusWidget();
    if (!focused || key.WithoutModifiers() == 0 || (key.Modifiers() & ~kKeyShift) != 0)
        return;
    QWidget* window = focused->window();
    if (window->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    focused->update();
}

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // QApplication has just applied the user's locale, but our files and command lines need a decimal point.
    std::setlocale(LC_NUMERIC, "C");

    setApplicationName(ToQt(kProductName));
    setDesktopFileName(ToQt(kApplicationId));
    setWindowIcon(ToQIcon(LGuiImage(ImageId::Application)));
    setQuitOnLastWindowClosed(false);
    setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (palette().window().color().lightness() < palette().windowText().color().lightness())
        setPalette(LightPalette());

    QFont font(QString::fromLatin1(kSystemFontFamily));
    font.setPixelSize(kSystemFontPixels);
    setFont(font);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    if (!IsMainThread())
        return QApplication::notify(receiver, event);

    m_receivers.emplace_back(receiver);
    bool handled = false;

    // A key reaches the QWindow once, before any widget.
    if (receiver->isWindowType() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        RecordCurrentKey(key);
        if (event->type() == QEvent::KeyPress)
            ShowKeyboardFocus(key);
        handled = event->type() == QEvent::KeyPress && DispatchMenuShortcut(receiver, key);
    }
    if (event->type() == QEvent::Show && receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow())
        ShowKeyboardFocusOfDialog(*static_cast<QWidget*>(receiver));
    if (!handled)
        handled = QApplication::notify(receiver, event);

    m_receivers.pop_back();
    if (!m_doomed.empty())
        DeleteIdleWidgets();
    return handled;
}

void Application::DeleteWhenIdle(QWidget* widget)
{
    auto* self = static_cast<Application*>(instance());
    widget->hide();
    self->m_doomed.emplace_back(widget);
    self->DeleteIdleWidgets();
}

bool Application::IsMainThread()
{
    return instance() && QThread::currentThread() == instance()->thread();
}

bool Application::IsHandlingEventFor(const QWidget* widget) const
{
    for (const QPointer<QObject>& receiver : m_receivers) {
        for (const QObject* object = receiver; object; object = object->parent()) {
            if (object == widget || object == static_cast<const void*>(widget->windowHandle()))
                return true;
        }
    }
    return false;
}

void Application::DeleteIdleWidgets()
{
    std::erase_if(m_doomed, [this](const QPointer<QWidget>& widget) {
        if (widget && IsHandlingEventFor(widget))
            return false;
        if (widget)
            widget->deleteLater();
        return true;
    });
}

} // namespace tolvane
