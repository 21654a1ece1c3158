// The widget under an LPaintControl.
#pragma once

#include <QWidget>

#include <memory>

namespace tolvane {

class LPaintControl;

class PaintView : public QWidget {
public:
    ~PaintView() override;

    // The paint view that is the widget, or that scrolls inside it.
    static PaintView* In(QWidget* widget);

    LPaintControl* Control() const { return m_control; }
    void SetControl(LPaintControl* control) { m_control = control; }
    void DetachControl();

    // Keeps a control for as long as the view lives, which is longer than any handler of the control.
    void Own(std::unique_ptr<LPaintControl> control);

protected:
    bool event(QEvent* event) override;

private:
    void Paint(const QRect& dirty);
    bool ShowToolTip(QPoint screenPosition);

    LPaintControl* m_control = nullptr;
    std::shared_ptr<LPaintControl> m_owned;
};

} // namespace tolvane
