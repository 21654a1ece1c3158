// The widget that holds the controls of one window, top-level or embedded, and knows them by id.
#pragma once

#include "gui/core/window_base.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <unordered_map>

namespace tolvane {

class ContentView : public QWidget {
public:
    ContentView(LWindowBase& window, QWidget* parent);

    // The content view that is, or most closely encloses, the widget.
    static ContentView* Around(const QWidget* widget);

    const WindowRef& Window() const { return m_window; }

    // The first living control to be given an id keeps it.
    void Register(int id, QWidget* control);
    QWidget* Find(int id) const;

    // Takes the keyboard from a text field, which commits its edit, and hands it back when it still has it.
    void TakeFocusFrom(QWidget* editor);
    void GiveFocusBack();

    // Paints behind the controls. Without a painter the window's colour, or the parent's background, shows.
    void SetBackgroundPainter(std::function<void(QPainter&)> painter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    WindowRef m_window;
    std::unordered_map<int, QPointer<QWidget>> m_controls;
    std::function<void(QPainter&)> m_backgroundPainter;
    QPointer<QWidget> m_formerEditor;
};

} // namespace tolvane
