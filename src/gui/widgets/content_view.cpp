/*
 * Keeps a window's controls findable by id, paints the background behind them and parks the
 * keyboard focus while a text field gives it up. Registration and lookup share one map of guarded
 * pointers, so controls may be destroyed without signing off. TakeFocusFrom() and GiveFocusBack()
 * work as a pair through the remembered editor.
 */
#include "gui/widgets/content_view.h"

#include "gui/widgets/native_control.h"

#include <QMouseEvent>
#include <QPainter>

namespace tolvane {

ContentView::ContentView(LWindowBase& window, QWidget* parent) : QWidget(parent), m_window(window) {}

ContentView* ContentView::Around(const QWidget* widget)
{
    for (auto* candidate = const_cast<QWidget*>(widget); candidate; candidate = candidate->parentWidget()) {
        if (auto* view = dynamic_cast<ContentView*>(candidate))
            return view;
    }
    return nullptr;
}

void ContentView::Register(int id, QWidget* control)
{
    if (!Find(id))
        m_controls[id] = control;
}

QWidget* ContentView::Find(int id) const
{
    const auto found = m_controls.find(id);
    // A destroyed control reads as null, which has no ancestor, and one moved out of this view
    // fails too. Either way Register() may give the id away again.
    return found != m_controls.end() && isAncestorOf(found->second) ? found->second.data() : nullptr;
}

void ContentView::TakeFocusFrom(QWidget* editor)
{
    m_formerEditor = editor;
    setFocus();
}

void ContentView::GiveFocusBack()
{
    QWidget* editor = std::exchange(m_formerEditor, nullptr);
    // If the focus has moved on meanwhile, it stays there.
    if (editor && window()->focusWidget() == this && editor->isEnabled() && editor->isVisible())
        editor->setFocus();
}

void ContentView::SetBackgroundPainter(std::function<void(QPainter&)> painter)
{
    m_backgroundPainter = std::move(painter);
    update();
}

void ContentView::paintEvent(QPaintEvent*)
{
    if (!m_backgroundPainter || !m_window.Get())
        return;
    QPainter painter(this);
    m_backgroundPainter(painter);
}

void ContentView::mousePressEvent(QMouseEvent* event)
{
    // Only a click on the background, not one that a control has passed on.
    if (!childAt(event->position().toPoint()))
        LoseEditControlFocus(this);
    QWidget::mousePressEvent(event);
}

} // namespace tolvane
