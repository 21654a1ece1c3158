// The track bar, the progress bar, and the other controls that show one value out of a range.
#pragma once

#include "gui/paint/image_ids.h"

#include <QDateTimeEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>

namespace tolvane {

class LNativeImageControl;
class LNativeTooltip;

// Vertical when it is higher than wide, and then counted from the top. Only the user's changes raise a command.
class LNativeTrackBar : public QSlider {
public:
    static constexpr int kThicknessWithTicks = 24;

    LNativeTrackBar();

    void SetRange(int minimum, int maximum);
    void SetPosition(int position);
    void ShowValueWhileDragged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect KnobRect() const;
    int ValueAt(const QPoint& point) const;
    void ValueChanged();

    LNativeTooltip* m_valueTip = nullptr;
};

class LNativeProgressBar : public QProgressBar {
public:
    LNativeProgressBar();

    void SetFraction(double fraction);
    void SetIndeterminate(bool indeterminate);

private:
    int m_steps = 0; // kept while the bar is indeterminate
};

// A track bar from 0 to 100 between two pictures. It sends `command` at every change.
class LNativeVolumeSlider : public QWidget {
public:
    LNativeVolumeSlider(int command, ImageId quiet, ImageId loud);

    LNativeTrackBar& TrackBar() const { return *m_trackBar; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LNativeTrackBar* const m_trackBar;
    LNativeImageControl* const m_quiet;
    LNativeImageControl* const m_loud;
};

class LNativeScrollBar : public QScrollBar {
public:
    explicit LNativeScrollBar(Qt::Orientation orientation);
};

class LNativeDateTime : public QDateTimeEdit {
public:
    LNativeDateTime();
};

} // namespace tolvane
