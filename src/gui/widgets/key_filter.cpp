/*
 * Key events of a view reach its handler before the view sees them: the constructor installs the
 * filter, and an event the handler takes goes no further. OfferPress() is also open to callers
 * outside the event path. The handler may detach or hide the view during a call, so IsListening()
 * is asked again before the next one.
 */
#include "gui/widgets/key_filter.h"

#include "gui/core/key_handler.h"
#include "gui/widgets/key_events.h"

#include <QWidget>

namespace tolvane {

KeyFilter::KeyFilter(QWidget* view) : QObject(view)
{
    view->installEventFilter(this);
}

KeyFilter::~KeyFilter()
{
    if (handler)
        handler->m_filter = nullptr;
}

KeyFilter* KeyFilter::Of(const QWidget* view)
{
    // Needs a view that is not null and looks only at its direct children.
    for (QObject* child : view->children()) {
        if (auto* filter = dynamic_cast<KeyFilter*>(child))
            return filter;
    }
    return nullptr;
}

bool KeyFilter::OfferPress(const QKeyEvent& event) const
{
    const LKey key = KeyEventToVirtualKey(event);
    if (!IsListening() || key.code == 0)
        return false;
    if (event.isAutoRepeat() ? handler->OnKeyRepeat(key) : handler->OnKeyDown(key))
        return true;

    constexpr char16_t kLastLatin1 = 0xFF;
    const char16_t character = key.GetCharacter();
    // Reached only if the key itself was declined. U+00E9 passes the limit, U+20AC does not.
    return IsListening() && !(key.code & kKeyCommand) && character != 0 && character <= kLastLatin1 &&
           handler->OnChar(static_cast<char>(character));
}

bool KeyFilter::eventFilter(QObject*, QEvent* event)
{
    const bool handled = (event->type() == QEvent::KeyPress && OfferPress(*static_cast<QKeyEvent*>(event))) ||
                         (event->type() == QEvent::KeyRelease && OfferRelease(*static_cast<QKeyEvent*>(event)));
    if (handled)
        event->accept();
    return handled;
}

bool KeyFilter::IsListening() const
{
    const auto* view = static_cast<QWidget*>(parent());
    return handler && view->isEnabled() && view->isVisible();
}

bool KeyFilter::OfferRelease(const QKeyEvent& event) const
{
    LKey key = KeyEventToVirtualKey(event);
    // A modifier released alone has nothing left without its bits, so its code stays.
    if (key.WithoutModifiers() != 0)
        key.code = key.WithoutModifiers();
    return IsListening() && !event.isAutoRepeat() && key.code != 0 && handler->OnKeyUp(key);
}

bool OfferKeyToHandler(const QWidget* view, const QKeyEvent& event)
{
    const KeyFilter* filter = view ? KeyFilter::Of(view) : nullptr;
    return filter && filter->OfferPress(event);
}

} // namespace tolvane
