#include "gui/core/key_handler.h"

#include "gui/core/window.h"
#include "gui/widgets/key_events.h"
#include "gui/widgets/menu_bar.h"

#include <QWidget>

namespace tolvane {

// Passes a view's key events to its handler. The filter stays with the view, so the handler may detach itself or
// die while it handles a key.
class KeyFilter : public QObject {
public:
    explicit KeyFilter(QWidget* view) : QObject(view) { view->installEventFilter(this); }

    ~KeyFilter() override
    {
        if (handler)
            handler->m_filter = nullptr;
    }

    static KeyFilter* Of(const QWidget* view)
    {
        for (QObject* child : view->children()) {
            if (auto* filter = dynamic_cast<KeyFilter*>(child))
                return filter;
        }
        return nullptr;
    }

    bool OfferPress(const QKeyEvent& event) const
    {
        const LKey key = KeyEventToVirtualKey(event);
        if (!IsListening() || key.code == 0)
            return false;
        if (event.isAutoRepeat() ? handler->OnKeyRepeat(key) : handler->OnKeyDown(key))
            return true;

        constexpr char16_t kLastLatin1 = 0xFF;
        const char16_t character = key.GetCharacter();
        return IsListening() && !(key.code & kKeyCommand) && character != 0 && character <= kLastLatin1 &&
               handler->OnChar(static_cast<char>(character));
    }

    LKeyHandler* handler = nullptr;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const bool handled = (event->type() == QEvent::KeyPress && OfferPress(*static_cast<QKeyEvent*>(event))) ||
                             (event->type() == QEvent::KeyRelease && OfferRelease(*static_cast<QKeyEvent*>(event)));
        if (handled)
            event->accept();
        return handled;
    }

private:
    bool IsListening() const
    {
        const auto* view = static_cast<QWidget*>(parent());
        return handler && view->isEnabled() && view->isVisible();
    }

    bool OfferRelease(const QKeyEvent& event) const
    {
        LKey key = KeyEventToVirtualKey(event);
        if (key.WithoutModifiers() != 0)
            key.code = key.WithoutModifiers();
        return IsListening() && !event.isAutoRepeat() && key.code != 0 && handler->OnKeyUp(key);
    }
};

namespace {

constexpr Accelerator kBuiltInKeys[] = {
    {kKeyCommand | ',', kCommandPreferences},
    {kKeyCommand | 'H', kCommandHide},
    {kKeyCommand | kKeyOption | 'H', kCommandHideOthers},
    {kKeyCommand | 'M', kCommandMinimize},
    {kKeyCommand | kKeyOption | 'M', kCommandMinimizeAll},
    {kKeyCommand | 'Q', kCommandQuit},
    {kKeyCommand | 'W', kCommandCancel},
};

} // namespace

void LKeyHandler::Attach(ViewHandle view)
{
    if (!view)
        return;
    KeyFilter* filter = KeyFilter::Of(view);
    if (filter && filter->handler)
        return;
    Detach();
    m_filter = filter ? filter : new KeyFilter(view);
    m_filter->handler = this;
}

void LKeyHandler::Attach(const LWindowBase& window)
{
    Attach(window.GetView());
}

void LKeyHandler::Detach()
{
    if (m_filter)
        std::exchange(m_filter, nullptr)->handler = nullptr;
}

bool OfferKeyToHandler(const QWidget* view, const QKeyEvent& event)
{
    const KeyFilter* filter = view ? KeyFilter::Of(view) : nullptr;
    return filter && filter->OfferPress(event);
}

bool HandleAcceleratorKey(LWindow& window, LKey key, AcceleratorTable table)
{
    int command = FindAcceleratorCommand(table, key);
    if (command == kNoCommand)
        command = FindAcceleratorCommand(kBuiltInKeys, key);
    if (command == kNoCommand && key == kKeyEscape && window.IsModal())
        command = kCommandCancel;

    if (command != kNoCommand) {
        if (!IsCommandDisabledInMenuBar(window, command))
            window.SendCommandToSelf(command);
        return true;
    }
    const bool asksForHelp = key == kHelpShortcut || key == FunctionKey(1);
    if (asksForHelp)
        window.OnHelp();
    return asksForHelp;
}

} // namespace tolvane
