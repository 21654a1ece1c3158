#include "gui/core/window_services.h"

#include "base/main_loop.h"
#include "base/product.h"
#include "gui/core/menu.h"
#include "gui/core/message_box.h"
#include "platform/media_watcher.h"
#include "platform/power.h"

#include <QCursor>

namespace tolvane {
namespace {

void ShowNotice(const LWindowBase& owner, std::string_view text, std::string_view caption, AlertStyle style)
{
    LMessageBox box(&owner, text, caption);
    box.style = style;
    box.Run();
}

void TrackPopupMenu(LWindowBase& window, const LMenu& menu, PixelPoint screenPoint, bool toTheLeft)
{
    const WindowRef self(window);
    const int command = ShowPopupMenu(menu, window.GetView(), screenPoint, toTheLeft);
    if (command >= 0 && self.GetIfOpen())
        window.LoseEditControlFocus();
    if (command >= 0 && self.GetIfOpen())
        window.SendCommandToSelf(command);
}

} // namespace

class LWindowServices::DiskArrivalWatcher : public std::enable_shared_from_this<DiskArrivalWatcher> {
public:
    explicit DiskArrivalWatcher(const LWindowBase& window) : m_window(window) {}

    void Start()
    {
        m_media = std::make_unique<MediaWatcher>([weak = weak_from_this()](MediaEvent event) {
            PostToMainThread([weak, event] {
                if (const auto self = weak.lock())
                    self->Deliver(event == MediaEvent::Appeared ? self->appearedCommand : self->disappearedCommand);
            });
        });
    }

    int appearedCommand = kNoCommand;
    int disappearedCommand = kNoCommand;

private:
    void Deliver(int command)
    {
        // A command that shows a message box must not be entered again from under it.
        LWindowBase* window = m_window.GetIfOpen();
        if (!window || command <= 0 || std::exchange(m_insideCommand, true))
            return;
        window->SendCommandToSelf(command);
        m_insideCommand = false;
    }

    WindowRef m_window;
    bool m_insideCommand = false;
    std::unique_ptr<MediaWatcher> m_media;
};

void LWindowServices::ErrorBox(std::string_view text, std::string_view caption)
{
    ShowNotice(*this, text, caption, AlertStyle::Critical);
}

void LWindowServices::ErrorBoxProductCaption(std::string_view text)
{
    ErrorBox(text, kProductName);
}

void LWindowServices::WarningBox(std::string_view text, std::string_view caption)
{
    ShowNotice(*this, text, caption, AlertStyle::Warning);
}

void LWindowServices::InfoBox(std::string_view text, std::string_view caption)
{
    ShowNotice(*this, text, caption, AlertStyle::Informational);
}

void LWindowServices::TrackPopupMenuAtMouse(const LMenu& menu, bool toTheLeft)
{
    if (const PixelPoint* keyboard = KeyboardMenuPoint::Get())
        return TrackPopupMenu(*this, menu, *keyboard, toTheLeft);
    const QPoint mouse = QCursor::pos();
    TrackPopupMenu(*this, menu, {mouse.x(), mouse.y()}, toTheLeft);
}

void LWindowServices::TrackPopupMenuAtPoint(const LMenu& menu, PixelPoint topRight)
{
    TrackPopupMenu(*this, menu, ViewPointToScreen(GetView(), topRight), true);
}

void LWindowServices::PreventSleepWhileOpen()
{
    AdoptChild(std::make_shared<IdleSleepInhibitor>("Working with discs"));
}

void LWindowServices::SetSleepCommand(int command)
{
    m_sleepCommand = command;
    if (!m_sleepWatcher.expired())
        return;
    const auto watcher = std::make_shared<SleepWatcher>([this] {
        if (m_sleepCommand > 0)
            SendCommandToSelf(m_sleepCommand);
    });
    m_sleepWatcher = watcher;
    AdoptChild(watcher);
}

LWindowServices::DiskArrivalWatcher& LWindowServices::GetDiskWatcher()
{
    std::shared_ptr<DiskArrivalWatcher> watcher = m_diskWatcher.lock();
    if (!watcher) {
        m_diskWatcher = watcher = std::make_shared<DiskArrivalWatcher>(*this);
        watcher->Start();
        AdoptChild(watcher);
    }
    return *watcher;
}

void LWindowServices::SetVolumeAppearedCommand(int command)
{
    GetDiskWatcher().appearedCommand = command;
}

void LWindowServices::SetVolumeDisappearedCommand(int command)
{
    GetDiskWatcher().disappearedCommand = command;
}

} // namespace tolvane
