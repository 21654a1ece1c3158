// Group boxes, separators and pictures.
#pragma once

#include "gui/paint/gui_image.h"

#include <QWidget>

namespace tolvane {

// A frame with its title inside, at the top left. The controls that it surrounds are its siblings.
class LNativeGroup : public QWidget {
public:
    explicit LNativeGroup(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
};

// A hairline through the middle of its rectangle, along the longer side.
class LNativeSeparator : public QWidget {
public:
    LNativeSeparator() { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class LNativeImageControl : public QWidget {
public:
    void SetImage(const LGuiImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize ImageSize() const;

    LGuiImage m_image;
};

} // namespace tolvane
