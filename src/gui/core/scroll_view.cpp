/*
 * Wraps a QScrollArea so that its owner can set the document's size, read the viewport and hear of
 * scrolling and resizing. Embed finds or creates the area and passes it to Adopt, which hooks up
 * the Link; from then on scroll bar changes arrive at OnScroll and resize events at
 * OnFrameResized. SetFrame and SetContentSize settle the layout at once, so the getters need not
 * wait for Qt.
 */
#include "gui/core/scroll_view.h"

#include "gui/widgets/native_control.h"
#include "gui/widgets/paint_view.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

namespace tolvane {
namespace {

LSize ToSize(QSize size)
{
    return {std::max(size.width(), 0), std::max(size.height(), 0)};
}

// Qt would do this later, and not at all while the area is hidden. The first pass decides on the scrollers, the
// second fits the document to the room they leave.
void SettleScrollers(QScrollArea& area)
{
    for (int pass = 0; pass < 2; ++pass) {
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(&area, &request);
    }
}

} // namespace

// Filters the area's events and serves as context of the scroll bar connections, so destroying it
// ends both. The QPointer turns null when the area is deleted.
class LScrollView::Link : public QObject {
public:
    explicit Link(LScrollView& owner) : m_owner(owner) {}

    QPointer<QScrollArea> area;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The filter runs before the area handles the event, so the viewport may still have its
        // old size in OnFrameResized.
        if (event->type() == QEvent::Resize)
            m_owner.OnFrameResized();
        return false;
    }

private:
    LScrollView& m_owner;
};

LScrollView::LScrollView() : m_link(std::make_unique<Link>(*this)) {}

LScrollView::~LScrollView() = default;

void LScrollView::Embed(LWindowBase& window, int id)
{
    if (m_link->area || !window.GetView())
        return;
    auto* area = FindControl<QScrollArea>(window, id);
    if (!area) {
        area = AddControl<QScrollArea>(window, id, FromQt(window.GetView()->rect()));
        area->setWidget(new PaintView);
    }
    Adopt(area);
}

void LScrollView::Adopt(ViewHandle scrollView)
{
    auto* area = qobject_cast<QScrollArea*>(scrollView);
    if (m_link->area || !area || !area->widget())
        return;
    m_link->area = area;
    area->setWidgetResizable(true);
    area->installEventFilter(m_link.get());
    for (const QScrollBar* scroller : {area->horizontalScrollBar(), area->verticalScrollBar()})
        QObject::connect(scroller, &QScrollBar::valueChanged, m_link.get(), [this] { OnScroll(); });
}

void LScrollView::Release()
{
    // A fresh Link drops the filter, the connections and the pointer in one go; the area itself is
    // not owned and lives on.
    m_link = std::make_unique<Link>(*this);
    m_contentSize = {};
}

void LScrollView::SetFrame(const PixelRect& rect)
{
    QScrollArea* area = m_link->area;
    if (!area)
        return;
    area->setGeometry(ToQt(rect));
    // Qt holds back the resize event of a hidden widget, hence the direct call. A visible one may
    // cause both, so OnFrameResized must bear repetition.
    OnFrameResized();
    SettleScrollers(*area);
}

PixelRect LScrollView::GetFrame() const
{
    return m_link->area ? FromQt(m_link->area->geometry()) : PixelRect{};
}

void LScrollView::SetContentSize(LSize size)
{
    QScrollArea* area = m_link->area;
    if (!area)
        return;
    m_contentSize = size;
    // Only a minimum, as the area stretches the document: 300 high in a viewport of 500 it becomes
    // 500, while 800 stays 800 and scrolls.
    area->widget()->setMinimumSize(std::max(size.width, 0), std::max(size.height, 0));
    SettleScrollers(*area);
    area->widget()->update();
}

LSize LScrollView::GetViewportSize() const
{
    return m_link->area ? ToSize(m_link->area->viewport()->size()) : LSize{};
}

LSize LScrollView::GetLargestViewportSize() const
{
    const QScrollArea* area = m_link->area;
    return area ? ToSize(area->size() - 2 * QSize(area->frameWidth(), area->frameWidth())) : LSize{};
}

bool LScrollView::IsVerticalScrollerShown() const
{
    const QScrollArea* area = m_link->area;
    // The range tells whether there is anything to scroll; isVisible would be false in a hidden
    // window.
    return area && area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
           area->verticalScrollBar()->maximum() > 0;
}

bool LScrollView::IsHorizontalScrollerShown() const
{
    const QScrollArea* area = m_link->area;
    return area && area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
           area->horizontalScrollBar()->maximum() > 0;
}

int LScrollView::GetScrollerThickness() const
{
    return m_link->area ? m_link->area->verticalScrollBar()->sizeHint().width() : 0;
}

LPoint LScrollView::GetScrollPosition() const
{
    const QScrollArea* area = m_link->area;
    return area ? LPoint{area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()} : LPoint{};
}

void LScrollView::ScrollTo(int y)
{
    if (m_link->area)
        m_link->area->verticalScrollBar()->setValue(y);
}

} // namespace tolvane
