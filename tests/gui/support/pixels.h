// Looks at what a view paints, and turns its wheel.
#pragma once

#include "gui/core/view.h"
#include "gui/widgets/qt_paint.h"

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

#include <ostream>

namespace tolvane {

inline LGuiColor PixelOf(ViewHandle view, int x, int y)
{
    return FromQColor(view->window()->grab().toImage().pixelColor(view->mapTo(view->window(), QPoint(x, y))));
}

// What the view shows now, in its own pixels.
inline QImage Snapshot(ViewHandle view)
{
    return view->grab().toImage();
}

inline LGuiColor PixelOf(const QImage& image, int x, int y)
{
    return FromQColor(image.pixelColor(x, y));
}

// Notches up and to the left are positive.
inline void TurnWheel(ViewHandle view, PixelPoint at, PixelPoint notches)
{
    const QPoint point(at.x, at.y);
    QWheelEvent event(point, view->mapToGlobal(point), {},
                      QPoint(notches.x, notches.y) * QWheelEvent::DefaultDeltasPerStep, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &event);
}

inline void PrintTo(const LGuiColor& color, std::ostream* out)
{
    *out << ToQColor(color).name().toStdString();
}

} // namespace tolvane
