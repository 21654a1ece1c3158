// Conversions between the toolkit's drawing values and Qt's.
#pragma once

#include "gui/paint/color.h"
#include "gui/paint/font.h"
#include "gui/paint/gui_image.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace tolvane {

inline QRect ToQRect(const LRectangle& rect)
{
    return {rect.left, rect.top, rect.Width(), rect.Height()};
}

inline LRectangle FromQRect(const QRect& rect)
{
    return LRectangle::FromSize(rect.x(), rect.y(), rect.width(), rect.height());
}

QColor ToQColor(LGuiColorAlpha color);
LGuiColor FromQColor(const QColor& color);

QFont ToQFont(const LGuiFont& font);
LGuiFont FromQFont(const QFont& font);

// Premultiplied pixels of exactly that size; null for an empty handle.
QImage ToQImage(const LGuiImage& image, QSize pixels);
// A pixmap that covers `size` toolkit pixels (the picture's own size when invalid) on a screen of that ratio.
QPixmap ToQPixmap(const LGuiImage& image, qreal devicePixelRatio, QSize size = {});
// An icon that is sharp at every size and grey when disabled; null for an empty handle.
QIcon ToQIcon(const LGuiImage& image);
LGuiImage FromQImage(QImage image);

// A BGRA buffer is not copied, and must outlive the result. Null when the buffer cannot be converted.
QImage ViewAsQImage(const LImageBuffer& buffer);
// A BGRA buffer with straight alpha; invalid for a null image.
LImageBuffer ToImageBuffer(const QImage& image);

} // namespace tolvane
