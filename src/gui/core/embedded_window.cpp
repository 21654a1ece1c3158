#include "gui/core/embedded_window.h"

#include "gui/widgets/content_view.h"
#include "gui/widgets/qt_conversions.h"

#include <QScrollArea>
#include <QScrollBar>

namespace tolvane {
namespace {

QScrollArea* MakeScrollArea(ContentView* view, bool horizontal, bool vertical)
{
    auto* area = new QScrollArea(view->parentWidget());
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->setHorizontalScrollBarPolicy(ScrollBarIf(horizontal));
    area->setVerticalScrollBarPolicy(ScrollBarIf(vertical));
    area->setWidget(view);
    view->setAutoFillBackground(false); // the parent's background shows through
    area->viewport()->setAutoFillBackground(false);

    const auto report = [view](QScrollBar* bar, void (LWindow::*handler)()) {
        QObject::connect(bar, &QScrollBar::valueChanged, view, [view, handler] {
            if (auto* window = dynamic_cast<LWindow*>(view->Window().GetIfOpen())) {
                window->HideBubbleTip();
                (window->*handler)();
            }
        });
    };
    report(area->horizontalScrollBar(), &LWindow::OnHorizontalScroll);
    report(area->verticalScrollBar(), &LWindow::OnVerticalScroll);
    return area;
}

} // namespace

LEmbeddedWindow::LEmbeddedWindow(bool horizontalScroller, bool verticalScroller)
    : m_horizontalScroller(horizontalScroller), m_verticalScroller(verticalScroller)
{}

bool LEmbeddedWindow::Attach(LWindow& parent)
{
    if (GetView() || !parent.GetView())
        return false;
    auto* view = new ContentView(*this, parent.GetView());
    QWidget* container = view;
    if (IsScrollable())
        container = MakeScrollArea(view, m_horizontalScroller, m_verticalScroller);
    AttachEmbeddedView(parent, view, container);
    container->show();
    m_contentSize = {};
    WhenDestroyed([this] { GetLayout().Reset(); });
    PostCommandToSelf(kCommandWindowReady);
    return true;
}

void LEmbeddedWindow::Create(LWindow& parent, int width, int height)
{
    if (Attach(parent))
        Initialise({width, height});
}

void LEmbeddedWindow::CreateWithLayout(LWindow& parent, const LDialogGenData& page)
{
    if (!Attach(parent))
        return;
    m_contentSize = ApplyTemplate(page, false);
    Initialise(m_contentSize);
}

void LEmbeddedWindow::Initialise(PixelSize size)
{
    const WindowRef self(*this);
    SetPosition({0, 0, size.width, size.height});
    OnInit();
    if (!self.GetIfOpen())
        return;
    m_initialised = true;
    SetPosition({0, 0, size.width, size.height});
    UpdateControls();
}

void LEmbeddedWindow::SetPosition(const PixelRect& rect)
{
    if (!GetView())
        return;
    GetContainer()->setGeometry(ToQt(rect));
    ResizeScrolledView();
    Relayout();
}

void LEmbeddedWindow::SetContentSize(int width, int height)
{
    const LWindow* parent = GetParentWindow();
    if (!parent)
        return;
    m_contentSize = {width ? width : parent->GetClientSize().width, height ? height : parent->GetClientSize().height};
    if (IsScrollable())
        ResizeScrolledView();
    else
        GetView()->resize(m_contentSize.width, m_contentSize.height);
}

// What is left of the window beside the scroll bars that content of this size needs.
PixelSize LEmbeddedWindow::GetViewportFor(PixelSize content) const
{
    const PixelSize whole = GetSize();
    if (!IsScrollable())
        return whole;
    const int bar = static_cast<QScrollArea*>(GetContainer())->verticalScrollBar()->sizeHint().width();

    // Twice, since the room that one bar takes may call for the other.
    PixelSize viewport = whole;
    for (int pass = 0; pass < 2; ++pass) {
        viewport.width = whole.width - (m_verticalScroller && content.height > viewport.height ? bar : 0);
        viewport.height = whole.height - (m_horizontalScroller && content.width > viewport.width ? bar : 0);
    }
    return viewport;
}

void LEmbeddedWindow::ResizeScrolledView()
{
    if (!IsScrollable())
        return;
    const PixelSize viewport = GetViewportFor(m_contentSize);
    GetView()->resize(m_horizontalScroller ? std::max(m_contentSize.width, viewport.width) : viewport.width,
                      m_verticalScroller ? std::max(m_contentSize.height, viewport.height) : viewport.height);
}

void LEmbeddedWindow::Relayout()
{
    if (!IsInitialised())
        return;
    const PixelSize viewport = GetViewportFor(m_contentSize);
    ArrangeLayout({0, 0, viewport.width, viewport.height});

    // Arranging may have made a scroll bar come or go.
    if (const PixelSize now = GetViewportFor(m_contentSize); now != viewport)
        ArrangeLayout({0, 0, now.width, now.height});
}

void LEmbeddedWindow::ArrangeLayout(const PixelRect& rect)
{
    LGUILayoutTable& layout = GetLayout();
    if (!layout.HasRows())
        return;
    layout.Arrange(*this, rect);
    if (IsScrollable()) {
        m_contentSize = {rect.x + layout.minWidth, rect.y + layout.minHeight};
        ResizeScrolledView();
    }
}

} // namespace tolvane
