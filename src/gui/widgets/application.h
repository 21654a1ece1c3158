// The Qt application object, and what depends on seeing every event.
#pragma once

#include <QApplication>
#include <QPointer>

#include <vector>

namespace tolvane {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Hides the widget now and deletes it once no handler of it, or of anything in it, is running any more.
    // deleteLater() alone would let a nested event loop pull it from under such a handler.
    static void DeleteWhenIdle(QWidget* widget);

    static bool IsMainThread();

private:
    bool IsHandlingEventFor(const QWidget* widget) const;
    void DeleteIdleWidgets();

    std::vector<QPointer<QObject>> m_receivers;
    std::vector<QPointer<QWidget>> m_doomed;
};

} // namespace tolvane
