// What owner-drawn controls and off-screen pictures are painted through.
// Coordinates are pixels from the top-left corner.
#pragma once

#include "gui/paint/color.h"
#include "gui/paint/font.h"
#include "gui/paint/text_format.h"
#include "image/buffer/rectangle.h"

#include <span>
#include <string_view>

class QPainter;

namespace tolvane {

class LImageBuffer;

struct RoundedCorners {
    bool topLeft = true;
    bool topRight = true;
    bool bottomLeft = true;
    bool bottomRight = true;
};

// Usable on any one thread. Text needs the toolkit to have been started, even when no window is shown.
class LPaintContext {
public:
    // A context that measures text and draws nothing.
    explicit LPaintContext(LSize size = {}) { Bind(nullptr, size, LRectangle::FromSize(size)); }
    // Paints `area` of a surface of that size.
    LPaintContext(QPainter& painter, LSize size, const LRectangle& area) { Bind(&painter, size, area); }
    LPaintContext(const LPaintContext&) = delete;
    LPaintContext& operator=(const LPaintContext&) = delete;

    bool CanDraw() const { return m_painter != nullptr; }
    QPainter* GetPainter() const { return m_painter; }
    LSize GetSize() const { return m_size; }
    // The part of the surface that needs painting.
    LRectangle GetBoundsRect() const { return m_area; }

    const LGuiFont& GetFont() const { return m_font; }
    void SetFont(const LGuiFont& font) { m_font = font; }
    void SetTextColor(LGuiColorAlpha color) { m_textColor = color; }
    // Strokes the edges of the letters; a width of 0 turns that off.
    void SetTextOutline(LGuiColorAlpha color, float width = 1.5f) { m_textOutline = {color, width}; }
    // The pen of DrawLine and DrawPolyline.
    void SetPen(const LGuiSolidPen& pen) { m_pen = pen; }
    // Lines run through pixel centres unless this is set.
    void SetExactCoordinates(bool exact) { m_exactCoordinates = exact; }
    float GetAlpha() const;
    // The opacity of everything that is drawn from now on.
    void SetAlpha(float alpha);
    void Translate(float dx, float dy);
    void Scale(float sx, float sy);
    // Narrows the clip for the rest of the context's life.
    void ClipToRoundedRect(const LRectangle& rect, float radius);

    void DrawTextInRect(std::string_view text, const LRectangle& rect, const LDrawTextFormat& format = {});
    // Centred both ways, and wrapped.
    void DrawTextCentred(std::string_view text, const LRectangle& rect);
    // At the left, centred vertically, and wrapped.
    void DrawTextLeft(std::string_view text, const LRectangle& rect);
    // The size of the text in the context's font, rounded up; wrapped to `wrapWidth` when that is above 0.
    LSize MeasureText(std::string_view text, int wrapWidth = 0) const;

    // Replaces the painted area by the colour, its alpha included.
    void ClearBackground(LGuiColorAlpha color);
    void FillRect(const LGuiBrush& brush, const LRectangle& rect);
    void FillEllipse(const LGuiBrush& brush, const LRectangle& rect);
    void FillRoundedRect(const LGuiBrush& brush, const LRectangle& rect, float radius, RoundedCorners corners = {});
    // The points follow the same rule as those of a line.
    void FillPolygon(const LGuiBrush& brush, std::span<const LPoint> points);

    // Outlines lie inside their rectangle.
    void StrokeRect(const LGuiSolidPen& pen, const LRectangle& rect) { StrokeRoundedRect(pen, rect, 0); }
    void StrokeRoundedRect(const LGuiSolidPen& pen, const LRectangle& rect, float radius, RoundedCorners corners = {});
    void DrawLine(int x0, int y0, int x1, int y1);
    void DrawPolyline(std::span<const LPoint> points);

    // Copies the part of the image that starts at `source` into `target`, unscaled.
    void DrawImageTransformed(const LImageBuffer& image, const LRectangle& target, LPoint source = {});
    // Stretches the whole image over `target`.
    void DrawImageAlpha(const LImageBuffer& image, const LRectangle& target, float alpha = 1);

protected:
    void Bind(QPainter* painter, LSize size, const LRectangle& area);

private:
    QPainter* m_painter = nullptr;
    LSize m_size;
    LRectangle m_area;
    LGuiFont m_font;
    LGuiColorAlpha m_textColor;
    LGuiSolidPen m_textOutline{kBlack, 0};
    LGuiSolidPen m_pen;
    bool m_exactCoordinates = false;
};

enum class GradientDirection { LeftToRight, TopToBottom };

void FillAxialGradient(LPaintContext& context, LGuiColorAlpha from, LGuiColorAlpha to, GradientDirection direction,
                       const LRectangle& rect);

// Draws the image at its own size.
void DrawImageBuffer(LPaintContext& context, const LImageBuffer& image, int x, int y, float alpha = 1);

// Fills the rectangle with grey and draws the image in its middle, provided that it fits.
void PaintImageCentred(LPaintContext& context, const LRectangle& rect, const LImageBuffer& image);

} // namespace tolvane
