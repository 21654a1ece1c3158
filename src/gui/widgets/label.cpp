/*
 * Text is broken into lines by QTextLayout, but the lines are placed at a pitch of pixel size plus
 * LineSpacing(), not at the font's own line height. Measuring and drawing share BreakIntoLines(),
 * so a height from MeasureWrappedText() holds the lines that DrawLabelText() draws at that width.
 * The label elides its text and draws it through the same function, and the link adds a colour, an
 * underline, a focus frame and an action.
 */
#include "gui/widgets/label.h"

#include "platform/desktop.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextLayout>

namespace tolvane {
namespace {

constexpr int kTallestSingleLine = 24;
constexpr QColor kLinkColor(0, 0, 238);

void BreakIntoLines(QTextLayout& layout, int width, Qt::Alignment alignment)
{
    // QTextLayout starts a new line at a line separator, not at a newline character.
    layout.setText(QString(layout.text()).remove(u'\r').replace(u'\n', QChar::LineSeparator));
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(width);
    layout.endLayout();
}

} // namespace

Qt::Alignment ToQt(LTextAlignment alignment)
{
    if (alignment == LTextAlignment::Centre)
        return Qt::AlignHCenter;
    return alignment == LTextAlignment::Right ? Qt::AlignRight : Qt::AlignLeft;
}

int MeasureWrappedText(const QFont& font, const QString& text, int width)
{
    if (text.isEmpty())
        return 0;
    QTextLayout layout(text, font);
    BreakIntoLines(layout, width, Qt::AlignLeft);
    const int size = QFontInfo(font).pixelSize();
    // With a size of 12 and a spacing of 4, three lines take 3 * 12 + 4 * 4 = 52 pixels.
    return layout.lineCount() * size + (layout.lineCount() + 1) * LineSpacing(size);
}

void DrawLabelText(QPainter& painter, const QRect& rect, const QString& text, Qt::Alignment alignment)
{
    QTextLayout layout(text, painter.font());
    BreakIntoLines(layout, rect.width(), alignment & Qt::AlignHorizontal_Mask);

    const int size = painter.fontInfo().pixelSize();
    const int spacing = LineSpacing(size);
    const int pitch = size + spacing;
    // The second limit is the height that MeasureWrappedText() gives a single line, so larger
    // fonts are centred too.
    const bool centred = rect.height() <= std::max(kTallestSingleLine, pitch + spacing);
    const int top = centred ? (rect.height() - size) / 2 : spacing;
    // A line that would be cut in half is left out.
    const int lines = std::min(layout.lineCount(), std::max(1, (rect.height() + spacing / 2) / pitch));
    for (int index = 0; index < lines; ++index) {
        const QTextLine line = layout.lineAt(index);
        // BreakIntoLines() gives the lines no position, so each is placed here. Its box is centred
        // on the pixel size: a box 16 high for a size of 12 starts 2 pixels higher.
        line.draw(&painter, QPointF(rect.x(), rect.y() + top + index * pitch + qRound((size - line.height()) / 2)));
    }
}

LNativeTextStatic::LNativeTextStatic(const QString& text)
{
    // Set before the text, so that text which looks like markup is shown as it stands.
    setTextFormat(Qt::PlainText);
    setText(text);
}

void LNativeTextStatic::SetTextColor(const QColor& color)
{
    m_textColor = color;
    update();
}

void LNativeTextStatic::SetBackground(const QColor& color)
{
    m_background = color;
    update();
}

QColor LNativeTextStatic::TextColor() const
{
    return TextColorOr(palette().color(QPalette::WindowText));
}

void LNativeTextStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_background.isValid())
        painter.fillRect(rect(), m_background);
    painter.setPen(TextColor());
    QStringList lines = text().split(u'\n');
    // Each line is elided by itself; elided as one string, a long first line could swallow those
    // after it.
    for (QString& line : lines)
        line = fontMetrics().elidedText(line, m_elision, width());
    DrawLabelText(painter, rect(), lines.join(u'\n'), alignment());
}

LNativeHyperLink::LNativeHyperLink(const QString& text) : LNativeTextStatic(text)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    SetUnderlined(true);
}

QColor LNativeHyperLink::TextColor() const
{
    // Unlike plain static text, a disabled link drops the colour set for it.
    return isEnabled() ? TextColorOr(kLinkColor) : palette().color(QPalette::WindowText);
}

void LNativeHyperLink::changeEvent(QEvent* event)
{
    // A font set from outside may carry another underline, so the link's own is put back. That
    // changes the font again, but by then the two agree and the recursion ends.
    if (event->type() == QEvent::FontChange && font().underline() != m_underlined)
        SetUnderlined(m_underlined);
    LNativeTextStatic::changeEvent(event);
}

void LNativeHyperLink::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return event->ignore();
    LoseEditControlFocus(this);
    Follow();
}

void LNativeHyperLink::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Space)
        return event->ignore();
    Follow();
}

void LNativeHyperLink::paintEvent(QPaintEvent* event)
{
    LNativeTextStatic::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void LNativeHyperLink::SetUnderlined(bool underlined)
{
    // Must be stored before setFont(), as changeEvent() compares the new font with it.
    m_underlined = underlined;
    QFont changed = font();
    changed.setUnderline(underlined);
    setFont(changed);
}

void LNativeHyperLink::Follow()
{
    // Without an address the link acts like a button and sends its command.
    if (m_url.empty())
        SendCommand(this, ControlIdOf(this));
    else
        OpenUrl(m_url);
}

} // namespace tolvane
