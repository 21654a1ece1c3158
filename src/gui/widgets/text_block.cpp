/*
 * Lays out plain text as a list of lines, each one pitch high, and paints them. The constructor
 * splits and wraps the text, FitTo may then cut the list and its lines to a box, and GetSize and
 * Draw work on whatever lines are left. FitTo changes the block for good, so a larger box later
 * does not bring text back. Draw does not clip, so text that was not fitted can run over its
 * rectangle.
 */
#include "gui/widgets/text_block.h"

#include "gui/widgets/qt_paint.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cmath>

namespace tolvane {
namespace {

constexpr QChar kEllipsis(0x2026);

QString WithoutTrailingSpace(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// How far into `room` something of that extent starts, for an alignment of 0 (start), 1 (centre) or 2 (end).
template <class Alignment>
double AlignedOffset(Alignment alignment, int room, double extent)
{
    // Text wider than the room gets a negative offset: 15 centred in 10 gives -2.5, floored to -3,
    // so it sticks out on both sides.
    return std::floor((room - extent) * static_cast<int>(alignment) / 2);
}

} // namespace

// The pitch is at least 1 because FitTo divides by it.
TextBlock::TextBlock(std::string_view text, const LGuiFont& font, int wrapWidth)
    : m_font(ToQFont(font)), m_metrics(m_font), m_pitch(std::max(font.GetSizePixels(), 1))
{
    // Empty text gives no lines at all and a size of 0 by 0, whereas splitting it would give one
    // empty line.
    if (text.empty())
        return;
    QString whole = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // The pairs must go first, or each \r\n would end up as two line breaks.
    whole.replace(u"\r\n"_qs, u"\n"_qs).replace(u'\r', u'\n');
    for (const QString& paragraph : whole.split(u'\n')) {
        if (wrapWidth > 0 && m_metrics.horizontalAdvance(paragraph) > wrapWidth)
            AppendWrapped(paragraph, wrapWidth);
        else
            m_lines.append(paragraph);
    }
}

// Qt only works out where the lines break here. The pieces are kept as plain strings, and Draw
// places them by its own pitch.
void TextBlock::AppendWrapped(const QString& paragraph, int width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(paragraph, m_font);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line is asked for its text, as it decides how much the
        // line takes in.
        line.setLineWidth(width);
        // The space at a break would otherwise count as width and push centred or end-aligned
        // lines off.
        m_lines.append(WithoutTrailingSpace(paragraph.mid(line.textStart(), line.textLength())));
    }
    layout.endLayout();
}

LSize TextBlock::GetSize() const
{
    double width = 0;
    for (const QString& line : m_lines)
        width = std::max(width, m_metrics.horizontalAdvance(line));
    return {static_cast<int>(std::ceil(width)), static_cast<int>(m_lines.size()) * m_pitch};
}

void TextBlock::FitTo(LSize box, TextTrim trim)
{
    // Only whole lines count, but never fewer than one: at a pitch of 16, a height of 50 has room
    // for 3 lines and a height of 10 still for 1.
    const int room = std::max(box.height / m_pitch, 1);
    if (m_lines.size() > room) {
        m_lines.resize(room);
        // This marks the lines dropped below, even if the last one kept is short. If the mark
        // makes that line too wide, the loop below trims it again.
        if (trim == TextTrim::Ellipsis)
            m_lines.back() += kEllipsis;
    }
    for (QString& line : m_lines) {
        if (trim != TextTrim::None && m_metrics.horizontalAdvance(line) > box.width)
            line = Trimmed(line, box.width, trim);
    }
}

QString TextBlock::Trimmed(const QString& line, int width, TextTrim trim) const
{
    if (trim == TextTrim::Ellipsis)
        return m_metrics.elidedText(line, Qt::ElideRight, width);

    QTextBoundaryFinder cuts(trim == TextTrim::Word ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Grapheme, line);
    qsizetype kept = 0;
    // Tries ever longer beginnings of the line, cut at whole words or whole visible characters. If
    // even the first piece is too wide, nothing is kept and the line becomes empty.
    while (cuts.toNextBoundary() > 0 && m_metrics.horizontalAdvance(line.left(cuts.position())) <= width)
        kept = cuts.position();
    return WithoutTrailingSpace(line.left(kept));
}

void TextBlock::Draw(QPainter& painter, const LRectangle& rect, const LDrawTextFormat& format, LGuiColorAlpha color,
                     const LGuiSolidPen& outline) const
{
    // Coloured fringes suit one screen only; in a picture they would stay for good.
    QFont font = m_font;
    if (painter.device()->devType() != QInternal::Widget)
        font.setStyleStrategy(QFont::NoSubpixelAntialias);
    painter.setFont(font);
    painter.setPen(ToQColor(color));

    const double top = rect.top + AlignedOffset(format.vertical, rect.Height(), m_lines.size() * m_pitch);
    // Centres ascent plus descent within the pitch: with a pitch of 20, an ascent of 12 and a
    // descent of 4, the baseline is (20 + 12 - 4) / 2 = 14 below the top of the line.
    double baseline = top + std::round((m_pitch + m_metrics.ascent() - m_metrics.descent()) / 2);
    for (const QString& line : m_lines) {
        const double left =
            rect.left + AlignedOffset(format.horizontal, rect.Width(), m_metrics.horizontalAdvance(line));
        painter.drawText(QPointF(left, baseline), line);
        if (outline.width > 0) {
            QPainterPath letters;
            letters.addText(left, baseline, font, line);
            // The pen is centred on the edge of the letters, so half of its width covers the text
            // just drawn.
            painter.strokePath(letters, QPen(ToQColor(outline.color), outline.width));
        }
        baseline += m_pitch;
    }
}

} // namespace tolvane
