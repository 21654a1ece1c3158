// Static text and hyperlinks, drawn at the line pitch by which the layouts measure them.
#pragma once

#include "gui/core/text_alignment.h"
#include "gui/widgets/native_control.h"

#include <QLabel>

namespace tolvane {

Qt::Alignment ToQt(LTextAlignment alignment);

// The height of a wrapped text: each line is as high as the font's pixel size, with LineSpacing() above, between and
// below them.
int MeasureWrappedText(const QFont& font, const QString& text, int width);

// Wraps the text in the painter's font and pen. A single line in a rectangle made for one is centred vertically.
void DrawLabelText(QPainter& painter, const QRect& rect, const QString& text, Qt::Alignment alignment);

class LNativeTextStatic : public QLabel, public NativeControl {
public:
    explicit LNativeTextStatic(const QString& text);

    void SetElision(Qt::TextElideMode mode) { m_elision = mode; }
    // A colour set here holds even while the label is disabled.
    void SetTextColor(const QColor& color);
    void SetBackground(const QColor& color); // invalid for none

    QString Title() const override { return text(); }

protected:
    virtual QColor TextColor() const;
    QColor TextColorOr(const QColor& usual) const { return m_textColor.isValid() ? m_textColor : usual; }
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_elision = Qt::ElideNone;
    QColor m_textColor;
    QColor m_background;
};

class LNativeHyperLink : public LNativeTextStatic {
public:
    explicit LNativeHyperLink(const QString& text);

    void SetUrl(std::string_view url) { m_url = url; }
    void SetUnderlined(bool underlined);

protected:
    QColor TextColor() const override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Follow();

    std::string m_url;
    bool m_underlined = true;
};

} // namespace tolvane
