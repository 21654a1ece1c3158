#include "gui/paint/cursor.h"

#include "gui/widgets/qt_paint.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

namespace tolvane {
namespace {

void ShowEverywhere(const QCursor& cursor)
{
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(cursor);
    else
        QGuiApplication::setOverrideCursor(cursor);
}

} // namespace

void SetViewCursor(ViewHandle view, CursorShape shape)
{
    constexpr Qt::CursorShape kShapes[] = {Qt::ArrowCursor, Qt::PointingHandCursor, Qt::IBeamCursor, Qt::SizeHorCursor};
    if (view)
        view->setCursor(kShapes[static_cast<int>(shape)]);
}

void SetArrowCursor()
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void LCursorCache::SetWaitCursor()
{
    ShowEverywhere(Qt::WaitCursor);
}

void LCursorCache::SetCursor(ImageId id, int hotX, int hotY)
{
    const LGuiImage image(id);
    if (image.IsEmpty())
        return;
    if (hotX < 0 || hotY < 0) {
        hotX = std::max(image.GetSize().width / 2 - 1, 0);
        hotY = std::max(image.GetSize().height / 2 - 1, 0);
    }
    ShowEverywhere(QCursor(ToQPixmap(image, qGuiApp->devicePixelRatio()), hotX, hotY));
}

} // namespace tolvane
