// Where a window is on the screens, how large it is, and keeping both between runs.
#include "gui/core/window_frame.h"

#include "base/settings.h"
#include "gui/core/window.h"
#include "gui/widgets/content_view.h"
#include "gui/widgets/native_window.h"
#include "gui/widgets/qt_conversions.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace tolvane {
namespace {

constexpr int kDefaultOrigin = 200;

// The start nearest to the wanted one at which the length lies inside the area; the area's start if it cannot.
int FitStart(int start, int length, int areaStart, int areaLength)
{
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

PixelRect FitInto(PixelRect rect, const PixelRect& area)
{
    rect.width = std::min(rect.width, area.width);
    rect.height = std::min(rect.height, area.height);
    rect.x = FitStart(rect.x, rect.width, area.x, area.width);
    rect.y = FitStart(rect.y, rect.height, area.y, area.height);
    return rect;
}

// The screen that shows most of the rectangle; the primary one if none shows any.
const QScreen* ScreenOf(const PixelRect& rect)
{
    const QScreen* best = QGuiApplication::primaryScreen();
    int64_t bestArea = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = screen->geometry() & ToQt(rect);
        if (const int64_t area = int64_t{overlap.width()} * overlap.height(); area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

// Where a window's position and client size have to lie for all of the window to be in reach, its frame included.
PixelRect RoomAround(const PixelRect& rect, int titleBarHeight, int sidesWidth)
{
    PixelRect area = FromQt(ScreenOf(rect)->availableGeometry());
    area.height -= titleBarHeight;
    area.width -= sidesWidth;
    return area;
}

int StatusBarAllowance(const LWindowBase& window)
{
    return window.GetControlHandle(kStatusBarId) ? kStatusBarHeight : 0;
}

} // namespace

PixelPoint LWindowFrame::GetPosition() const
{
    if (m_native)
        return {m_native->x(), m_native->y()};
    return ViewPointToScreen(m_container, {});
}

PixelSize LWindowFrame::GetSize() const
{
    return IsEmbedded() ? PixelSize{m_container->width(), m_container->height()} : GetClientSize();
}

PixelSize LWindowFrame::GetUsableClientSize() const
{
    const PixelSize size = GetClientSize();
    return {size.width, size.height - GetToolbarHeight() - StatusBarAllowance(*this)};
}

int LWindowFrame::GetTitleBarHeight() const
{
    return m_native ? m_native->geometry().y() - m_native->y() + m_native->MenuBarHeight() : 0;
}

// The desktop tells the width of a frame's sides only once it has shown the window.
int LWindowFrame::GetFrameSidesWidth() const
{
    constexpr int kUsualSidesWidth = 8;
    if (!m_native)
        return 0;
    return IsShowing() ? m_native->frameGeometry().width() - m_native->geometry().width() : kUsualSidesWidth;
}

int LWindowFrame::GetToolbarHeight() const
{
    QWidget* toolbar = m_native ? m_native->Toolbar() : nullptr;
    return IsHandleVisible(toolbar) ? toolbar->height() : 0;
}

PixelRect LWindowFrame::GetWorkArea() const
{
    return FromQt((m_view ? m_view->screen() : QGuiApplication::primaryScreen())->availableGeometry());
}

PixelRect LWindowFrame::GetScreenArea() const
{
    return FromQt((m_view ? m_view->screen() : QGuiApplication::primaryScreen())->geometry());
}

void LWindowFrame::SetRect(const PixelRect& rect, bool keepOnScreen)
{
    if (!m_native || rect.width <= 0 || rect.height <= 0)
        return;
    const PixelRect fitted =
        keepOnScreen ? FitInto(rect, RoomAround(rect, GetTitleBarHeight(), GetFrameSidesWidth())) : rect;
    m_placed = true;
    m_native->move(fitted.x, fitted.y);
    m_native->SetClientSize({fitted.width, fitted.height});
}

void LWindowFrame::SetSize(int width, int height)
{
    if (!m_native)
        return;
    if (IsFullScreen())
        SetFullScreen(false);
    m_native->SetClientSize({width, height});
}

void LWindowFrame::SetMinSize(int width, int height)
{
    if (m_native)
        m_native->SetMinimumClientSize({width, height});
}

void LWindowFrame::CenterIn(const PixelRect& area)
{
    if (!m_native)
        return;
    const QSize size = m_native->frameGeometry().size();
    const PixelRect centred{area.x + (area.width - size.width()) / 2, area.y + (area.height - size.height()) / 2,
                            size.width(), size.height()};
    const PixelRect fitted = FitInto(centred, RoomAround(area, 0, 0)); // the size is that of the frame
    m_placed = true;
    m_native->move(fitted.x, fitted.y);
}

void LWindowFrame::CenterOnParent()
{
    // Without its frame, of which Qt may have kept the size that it had before the desktop laid it out.
    if (const LWindow* parent = GetParentWindow(); parent && parent->GetView())
        CenterIn(FromQt(parent->GetView()->window()->geometry()));
    else
        CenterOnScreen();
}

void LWindowFrame::CenterOnScreen()
{
    const LWindow* parent = GetParentWindow();
    CenterIn(parent ? parent->GetWorkArea() : GetWorkArea());
}

void LWindowFrame::KeepWindowOnScreen()
{
    if (!m_native || IsMaximized() || IsFullScreen())
        return;
    const PixelPoint position = GetPosition();
    const PixelSize size = GetSize();
    // The desktop tells the size of a frame only once it has shown the window.
    constexpr int kUsualFrameHeight = 36;
    const int above = GetTitleBarHeight() + (IsShowing() ? 0 : kUsualFrameHeight);
    const PixelRect rect{position.x, position.y, size.width, size.height};
    SetRect(FitInto(rect, RoomAround(rect, above, GetFrameSidesWidth())));
}

void LWindowFrame::SavePlacement(std::string_view section)
{
    if (!m_native)
        return;
    SetSettingInt(section, "Maximized", IsMaximized());

    // The place to come back to is the one that the window had before it filled the screen.
    if (IsMaximized() || IsFullScreen())
        return;
    const PixelPoint position = GetPosition();
    const PixelSize size = GetSize();
    SetSettingInt(section, "X", position.x);
    SetSettingInt(section, "Y", position.y);
    SetSettingInt(section, "Width", size.width);
    SetSettingInt(section, "Height", size.height - StatusBarAllowance(*this));
}

void LWindowFrame::RestorePlacement(std::string_view section, PixelSize defaultSize, PixelSize minimumSize,
                                    bool defaultMaximized)
{
    if (!IsWindow())
        return;
    // The limit keeps the arithmetic on a damaged value in range.
    static constexpr int kLimit = 1 << 20;
    const auto read = [section](std::string_view name, int fallback, int minimum) {
        return std::clamp<int>(GetSettingInt(section, name, fallback), minimum, kLimit);
    };
    const PixelRect area = GetWorkArea();
    SetRect({read("X", area.x + kDefaultOrigin, -kLimit), read("Y", area.y + kDefaultOrigin, -kLimit),
             read("Width", defaultSize.width, std::max(minimumSize.width, 1)),
             read("Height", defaultSize.height, std::max(minimumSize.height - StatusBarAllowance(*this), 1)) +
                 StatusBarAllowance(*this)},
            true);
    if (GetSettingInt(section, "Maximized", defaultMaximized) != 0)
        SetMaximized(true);
    if (m_initialised)
        Show(true);
}

PixelRect GetScreenFramePixels(int index)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (index < 0 || index > screens.size() || screens.isEmpty())
        return {};
    return FromQt(index == 0 ? screens.front()->virtualGeometry() : screens[index - 1]->geometry());
}

} // namespace tolvane
