// The track bar, the progress bar, and the other controls that show one value out of a range.
#pragma once

#include "gui/paint/image_ids.h"

#include <QDateTimeEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>

namespace tolvane {

class LCocoaImageControlImpl;
class LCocoaTooltipImpl;

// Vertical when it is higher than wide, and then counted from the top. Only the user's changes raise a command.
class LCocoaTrackBarImpl : public QSlider {
public:
    static constexpr int kThicknessWithTicks = 24;

    LCocoaTrackBarImpl();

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

    LCocoaTooltipImpl* m_valueTip = nullptr;
};

class LCocoaProgressBarImpl : public QProgressBar {
public:
    LCocoaProgressBarImpl();

    void SetFraction(double fraction);
    void SetIndeterminate(bool indeterminate);

private:
    int m_steps = 0; // kept while the bar is indeterminate
};

// A track bar from 0 to 100 between two pictures. It sends `command` at every change.
class LCocoaVolumeSliderImpl : public QWidget {
public:
    LCocoaVolumeSliderImpl(int command, ImageId quiet, ImageId loud);

    LCocoaTrackBarImpl& TrackBar() const { return *m_trackBar; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LCocoaTrackBarImpl* const m_trackBar;
    LCocoaImageControlImpl* const m_quiet;
    LCocoaImageControlImpl* const m_loud;
};

class LCocoaScrollBarImpl : public QScrollBar {
public:
    explicit LCocoaScrollBarImpl(Qt::Orientation orientation);
};

class LCocoaDateTimeImpl : public QDateTimeEdit {
public:
    LCocoaDateTimeImpl();

    void SetDateTime(const QDateTime& value); // raises no command
};

} // namespace tolvane
