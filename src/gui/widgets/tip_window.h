// The small window of a plain tip or a bubble tip. It goes at the next click, when its owner is deactivated, or
// after a while.
#pragma once

#include "gui/core/tip_placement.h"

#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace tolvane {

class LNativeTooltip : public QWidget {
public:
    enum class Shape { Plain, Bubble };

    LNativeTooltip(QWidget* owner, Shape shape);

    const QString& Text() const { return m_text; }
    void SetText(const QString& text);
    // Neither shows anything for an empty text, a hidden owner, or one that a modal window blocks.
    void ShowAtScreenPoint(const QPoint& point);
    void ShowAtControl(QWidget* control);
    const QWidget* Control() const { return m_control; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int Margin() const;
    TipShape Measure() const;
    PixelRect ScreenAround(const QPoint& point) const;
    void Arrange();
    void Show();

    const Shape m_shape;
    QString m_text;
    TipPlacement m_placement;
    QPointer<QWidget> m_control;
    QRect m_body;
    QPainterPath m_outline;
    QTimer m_timeout;
};

// For a control's own complaints. The tip is the one of the control's window.
void ShowBubbleTipAtControl(const QWidget* control, std::string_view text);
void HideBubbleTipOfOtherControls(const QWidget* control);

} // namespace tolvane
