/*
 * Carries out drawing calls in pixel coordinates on a QPainter that the context borrows. Bind sets
 * the painter; without one the drawing calls do nothing, while text can still be measured. Font,
 * text colours and pen are held in the context and read at the moment of drawing, whereas opacity,
 * transform and clip live in the painter. Rounded shapes share one path builder, and lines and
 * polygons share one rule for coordinates.
 */
#include "gui/paint/paint_context.h"

#include "gui/widgets/qt_paint.h"
#include "gui/widgets/text_block.h"
#include "image/buffer/image_buffer.h"

#include <QPainter>
#include <QPainterPath>

namespace tolvane {
namespace {

// Both in pixels, whatever the pen's width.
constexpr double kDashLength = 3;
constexpr double kDashGap = 2;
constexpr LGuiColor kPictureSurround{128, 128, 128};

QPen ToQPen(const LGuiSolidPen& pen)
{
    QPen result(ToQColor(pen.color), pen.width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    // Qt counts dashes in pen widths, so a width of 2 gives 1.5 and 1, drawn as 3 and 2 pixels.
    // Square caps would extend each dash by half a width at both ends and eat up the gap. The test
    // of the width also prevents a division by 0.
    if (pen.dashed && pen.width > 0) {
        result.setCapStyle(Qt::FlatCap);
        result.setDashPattern({kDashLength / pen.width, kDashGap / pen.width});
    }
    return result;
}

QPainterPath RoundedPath(const QRectF& rect, double radius, RoundedCorners corners)
{
    // The diameter is limited to the shorter side: a radius of 30 on 100 by 40 gives 40, so the
    // ends become half circles. A negative radius counts as 0. The sides themselves must not be
    // negative, as clamp needs an upper bound of at least 0.
    const double widest = std::clamp(2 * radius, 0.0, std::min(rect.width(), rect.height()));
    QPainterPath path;
    // Qt counts angles anticlockwise from three o'clock.
    const auto turn = [&](bool rounded, QPointF corner, double startAngle) {
        const double diameter = rounded ? widest : 0;
        // Right and bottom corners are moved in by the diameter while left and top ones stay, so
        // the circle lies within the rectangle and touches both edges.
        const QRectF circle(std::min(corner.x(), rect.right() - diameter),
                            std::min(corner.y(), rect.bottom() - diameter), diameter, diameter);
        if (diameter > 0)
            path.arcTo(circle, startAngle, -90);
        else
            path.lineTo(corner);
    };
    // Starts in the middle of the top edge and runs clockwise; arcTo adds the straight edges, and
    // closing adds the last half of the top.
    path.moveTo(rect.center().x(), rect.top());
    turn(corners.topRight, rect.topRight(), 90);
    turn(corners.bottomRight, rect.bottomRight(), 0);
    turn(corners.bottomLeft, rect.bottomLeft(), 270);
    turn(corners.topLeft, rect.topLeft(), 180);
    path.closeSubpath();
    return path;
}

QPolygonF ToQPolygon(std::span<const LPoint> points, bool exact)
{
    // Point 3, 4 becomes 3.5, 4.5, the centre of its pixel, so that a level line of width 1 fills
    // one row instead of half covering two.
    const double shift = exact ? 0 : 0.5;
    QPolygonF polygon;
    for (const LPoint& point : points)
        polygon.append({point.x + shift, point.y + shift});
    return polygon;
}

} // namespace

void LPaintContext::Bind(QPainter* painter, LSize size, const LRectangle& area)
{
    m_painter = painter;
    m_size = size;
    m_area = area;
    // Hints belong to the painter, so each newly bound one needs them.
    if (painter)
        painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
}

float LPaintContext::GetAlpha() const
{
    return m_painter ? static_cast<float>(m_painter->opacity()) : 1;
}

void LPaintContext::SetAlpha(float alpha)
{
    if (m_painter)
        m_painter->setOpacity(alpha);
}

void LPaintContext::Translate(float dx, float dy)
{
    // Transforms build on each other: after Scale(2, 2), a shift of 10 moves by 20 pixels.
    if (m_painter)
        m_painter->translate(dx, dy);
}

void LPaintContext::Scale(float sx, float sy)
{
    if (m_painter)
        m_painter->scale(sx, sy);
}

void LPaintContext::ClipToRoundedRect(const LRectangle& rect, float radius)
{
    // The empty braces mean four rounded corners, since each flag defaults to true.
    if (m_painter)
        m_painter->setClipPath(RoundedPath(ToQRect(rect), radius, {}), Qt::IntersectClip);
}

void LPaintContext::DrawTextInRect(std::string_view text, const LRectangle& rect, const LDrawTextFormat& format)
{
    if (!m_painter || text.empty() || rect.IsEmpty())
        return;
    TextBlock block(text, m_font, format.wrap ? rect.Width() : 0);
    block.FitTo(rect.Size(), format.trim);
    block.Draw(*m_painter, rect, format, m_textColor, m_textOutline);
}

void LPaintContext::DrawTextCentred(std::string_view text, const LRectangle& rect)
{
    DrawTextInRect(text, rect, {LTextAlignment::Centre, VerticalAlign::Centre, true, TextTrim::Character});
}

void LPaintContext::DrawTextLeft(std::string_view text, const LRectangle& rect)
{
    DrawTextInRect(text, rect, {LTextAlignment::Left, VerticalAlign::Centre, true, TextTrim::Character});
}

LSize LPaintContext::MeasureText(std::string_view text, int wrapWidth) const
{
    return TextBlock(text, m_font, wrapWidth).GetSize();
}

void LPaintContext::ClearBackground(LGuiColorAlpha color)
{
    if (!m_painter)
        return;
    // A view shares its pixels with its window, in which no hole must be cut.
    if (m_painter->device()->devType() != QInternal::Widget)
        m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    FillRect(color, m_area);
    // Back to blending, or later translucent drawing would replace what lies beneath.
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void LPaintContext::FillRect(const LGuiBrush& brush, const LRectangle& rect)
{
    if (m_painter && !rect.IsEmpty())
        m_painter->fillRect(ToQRect(rect), ToQColor(brush));
}

void LPaintContext::FillEllipse(const LGuiBrush& brush, const LRectangle& rect)
{
    if (!m_painter || rect.IsEmpty())
        return;
    QPainterPath path;
    path.addEllipse(ToQRect(rect));
    m_painter->fillPath(path, ToQColor(brush));
}

void LPaintContext::FillRoundedRect(const LGuiBrush& brush, const LRectangle& rect, float radius,
                                    RoundedCorners corners)
{
    if (m_painter && !rect.IsEmpty())
        m_painter->fillPath(RoundedPath(ToQRect(rect), radius, corners), ToQColor(brush));
}

void LPaintContext::FillPolygon(const LGuiBrush& brush, std::span<const LPoint> points)
{
    if (!m_painter)
        return;
    QPainterPath path;
    path.addPolygon(ToQPolygon(points, m_exactCoordinates));
    m_painter->fillPath(path, ToQColor(brush));
}

void LPaintContext::StrokeRoundedRect(const LGuiSolidPen& pen, const LRectangle& rect, float radius,
                                      RoundedCorners corners)
{
    const double inset = pen.width / 2;
    // A stroke is centred on its path, so the path moves in by half the width: with a width of 2,
    // a 10 by 10 rectangle gets a line from 1 to 9 that covers 0 to 2 and 8 to 10. The radius
    // shrinks equally, which keeps the outer curve at `radius`. A pen wider than the rectangle
    // draws nothing.
    const QRectF centreLine = QRectF(ToQRect(rect)).adjusted(inset, inset, -inset, -inset);
    if (!m_painter || centreLine.width() < 0 || centreLine.height() < 0)
        return;
    // Qt's short cut for thin pens would leave the corners pale.
    const QPainterPathStroker stroker(ToQPen(pen));
    m_painter->fillPath(stroker.createStroke(RoundedPath(centreLine, radius - inset, corners)), ToQColor(pen.color));
}

void LPaintContext::DrawLine(int x0, int y0, int x1, int y1)
{
    const LPoint ends[] = {{x0, y0}, {x1, y1}};
    DrawPolyline(ends);
}

void LPaintContext::DrawPolyline(std::span<const LPoint> points)
{
    if (!m_painter || points.empty())
        return;
    m_painter->setPen(ToQPen(m_pen));
    m_painter->drawPolyline(ToQPolygon(points, m_exactCoordinates));
}

void LPaintContext::DrawImageTransformed(const LImageBuffer& image, const LRectangle& target, LPoint source)
{
    if (m_painter && !target.IsEmpty())
        m_painter->drawImage(QPoint(target.left, target.top), ViewAsQImage(image),
                             QRect(source.x, source.y, target.Width(), target.Height()));
}

void LPaintContext::DrawImageAlpha(const LImageBuffer& image, const LRectangle& target, float alpha)
{
    if (m_painter)
        FromQImage(ViewAsQImage(image)).DrawInRect(*this, target, alpha);
}

void FillAxialGradient(LPaintContext& context, LGuiColorAlpha from, LGuiColorAlpha to, GradientDirection direction,
                       const LRectangle& rect)
{
    if (!context.CanDraw() || rect.IsEmpty())
        return;
    const QRectF area = ToQRect(rect);
    // The end point differs from the start along one axis, so the colours change just in that
    // direction.
    QLinearGradient gradient(area.topLeft(),
                             direction == GradientDirection::TopToBottom ? area.bottomLeft() : area.topRight());
    gradient.setColorAt(0, ToQColor(from));
    gradient.setColorAt(1, ToQColor(to));
    context.GetPainter()->fillRect(area, gradient);
}

void DrawImageBuffer(LPaintContext& context, const LImageBuffer& image, int x, int y, float alpha)
{
    context.DrawImageAlpha(image, LRectangle::FromSize(x, y, image.GetWidth(), image.GetHeight()), alpha);
}

void PaintImageCentred(LPaintContext& context, const LRectangle& rect, const LImageBuffer& image)
{
    context.FillRect(kPictureSurround, rect);
    // A rectangle 200 wide and an image 120 wide give 100 - 60 = 40; a negative offset leaves just
    // the grey.
    const int x = rect.Width() / 2 - image.GetWidth() / 2;
    const int y = rect.Height() / 2 - image.GetHeight() / 2;
    if (x >= 0 && y >= 0)
        DrawImageBuffer(context, image, rect.left + x, rect.top + y);
}

} // namespace tolvane
