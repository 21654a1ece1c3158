/*
 * Paints a titled frame, a separator line and a picture fitted to its widget, with line and text
 * colours taken from the palette at paint time.
 */
#include "gui/widgets/passive_views.h"

#include "gui/widgets/qt_paint.h"

#include <QPainter>
#include <QStyle>

namespace tolvane {
namespace {

constexpr QMargins kTitleMargins(10, 5, 10, 0);
constexpr int kTitlePixels = 11;

} // namespace

LNativeGroup::LNativeGroup(const QString& title) : m_title(title)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(title);
}

void LNativeGroup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(palette().color(QPalette::Mid));
    // The one-pixel pen is centred on its path: at width 100 the edges run at 0.5 and 99.5 and so
    // fill whole pixels.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);

    QFont titleFont = font();
    titleFont.setPixelSize(kTitlePixels);
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect() - kTitleMargins, Qt::AlignLeft | Qt::AlignTop, m_title);
}

void LNativeSeparator::paintEvent(QPaintEvent*)
{
    // A height of 5 puts the line on row 2, a height of 4 on row 1; a square gets a horizontal
    // line.
    const QRect line =
        width() >= height() ? QRect(0, (height() - 1) / 2, width(), 1) : QRect((width() - 1) / 2, 0, 1, height());
    QPainter(this).fillRect(line, palette().color(QPalette::Mid));
}

void LNativeImageControl::SetImage(const LGuiImage& image)
{
    m_image = image;
    // A widget that already has an area keeps it, and the picture is fitted instead.
    if (size().isEmpty())
        resize(ImageSize());
    update();
}

void LNativeImageControl::paintEvent(QPaintEvent*)
{
    // A 200x100 picture in a 100x100 widget is fitted to 100x50 and drawn at y 25.
    const QSize fitted = ImageSize().scaled(size(), Qt::KeepAspectRatio);
    if (m_image.IsEmpty() || fitted.isEmpty())
        return;
    QPainter(this).drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, fitted, rect()),
                              ToQPixmap(m_image, devicePixelRatio(), fitted));
}

QSize LNativeImageControl::ImageSize() const
{
    return {m_image.GetSize().width, m_image.GetSize().height};
}

} // namespace tolvane
