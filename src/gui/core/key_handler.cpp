#include "gui/core/key_handler.h"

#include "gui/core/window.h"
#include "gui/widgets/key_filter.h"
#include "gui/widgets/menu_bar.h"

namespace tolvane {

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
