// Passes the key events of a view to its LKeyHandler. The menu bar offers a shortcut here first; LKeyHandler attaches
// through it.
#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

namespace tolvane {

class LKeyHandler;

// The filter stays with the view, so the handler may detach itself or die while it handles a key.
class KeyFilter : public QObject {
public:
    explicit KeyFilter(QWidget* view);
    ~KeyFilter() override;

    // The view's filter, if it has one.
    static KeyFilter* Of(const QWidget* view);

    bool OfferPress(const QKeyEvent& event) const;

    LKeyHandler* handler = nullptr;

protected:
    bool eventFilter(QObject*, QEvent* event) override;

private:
    bool IsListening() const;
    bool OfferRelease(const QKeyEvent& event) const;
};

// Offers a key press to the LKeyHandler of this very view, if it has one.
bool OfferKeyToHandler(const QWidget* view, const QKeyEvent& event);

} // namespace tolvane
