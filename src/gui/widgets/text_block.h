// Breaks plain text into lines at the pitch of the font's character cell, and draws them.
#pragma once

#include "gui/paint/color.h"
#include "gui/paint/font.h"
#include "gui/paint/text_format.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>

class QPainter;

namespace tolvane {

class TextBlock {
public:
    // Wraps at word ends when `wrapWidth` is above 0. Line breaks in the text always hold.
    TextBlock(std::string_view text, const LGuiFont& font, int wrapWidth);

    LSize GetSize() const;

    // Drops the lines that do not fit, except the first, and shortens those that are too long.
    void FitTo(LSize box, TextTrim trim);
    void Draw(QPainter& painter, const LRectangle& rect, const LDrawTextFormat& format, LGuiColorAlpha color,
              const LGuiSolidPen& outline) const;

private:
    void AppendWrapped(const QString& paragraph, int width);
    QString Trimmed(const QString& line, int width, TextTrim trim) const;

    QFont m_font;
    QFontMetricsF m_metrics;
    int m_pitch;
    QStringList m_lines;
};

} // namespace tolvane
