/*
 * Builds a Qt toolbar from a table of items and addresses its buttons by command id. Each button
 * involves two actions: the bar's own action, called its place, decides visibility, while the
 * button's default action carries icon, texts, enabled and checked state. LToolBar stores no
 * pointer to the bar; GetBar looks it up through the window at each call, and FindPlace and
 * FindButton search it by command. Clicks run through ItemButton::Send, which chooses between the
 * item's command and its drop-down command.
 */
#include "gui/core/toolbar.h"

#include "gui/core/window.h"
#include "gui/widgets/application.h"
#include "gui/widgets/native_control.h"
#include "gui/widgets/native_menu.h"
#include "gui/widgets/native_window.h"
#include "gui/widgets/qt_paint.h"

#include <QActionGroup>
#include <QMouseEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolBar>
#include <QToolButton>

namespace tolvane {
namespace {

constexpr QSize kIconSize(32, 32);

// Shows an arrow without having a QMenu: what drops down is up to the window.
class ItemButton : public QToolButton {
public:
    ItemButton(const ToolBarItem& item, QAction* action) : m_wholeDropDown(item.IsWholeDropDown())
    {
        setDefaultAction(action);
        setAutoRaise(true);
        setFocusPolicy(Qt::NoFocus);
        setIconSize(kIconSize);
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        if (item.IsSplit())
            setPopupMode(MenuButtonPopup);
        // The triggered signal comes from user clicks and not from setChecked, so SelectItem
        // changes the state without sending a command.
        connect(action, &QAction::triggered, this, [this] { Send(m_wholeDropDown); });
    }

    // A whole drop-down has its arrow beside the icon, where no label runs under it.
    QSize sizeHint() const override
    {
        QSize size = QToolButton::sizeHint();
        if (m_wholeDropDown)
            size.setWidth(std::max(size.width(), iconSize().width() + 2 * (kArrowGap + kArrowWidth) + 2));
        return size;
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        QStyleOptionToolButton option;
        initStyleOption(&option);
        const QRect arrow = style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this);
        // A press on a split item's arrow is not passed on to QToolButton. The button is therefore
        // never pressed down, and the release does not send the item's own command as well.
        if (popupMode() == MenuButtonPopup && event->button() == Qt::LeftButton && arrow.contains(event->pos()))
            Send(true);
        else
            QToolButton::mousePressEvent(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QStyleOptionToolButton option;
        initStyleOption(&option);
        QStylePainter painter(this);
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
        if (m_wholeDropDown)
            PaintArrow(painter);
    }

private:
    static constexpr int kArrowWidth = 8;
    static constexpr int kArrowGap = 3;

    void PaintArrow(QPainter& painter) const
    {
        const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
        // The first term is the right edge of the centred icon. In a button 56 wide that is 44, so
        // the arrow spans 47 to 55.
        const QPoint at((width() + iconSize().width()) / 2 + kArrowGap, frame + iconSize().height() / 4 + 2);
        const QPoint corners[] = {at, at + QPoint(kArrowWidth, 0), at + QPoint(kArrowWidth / 2, kArrowWidth / 2)};
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter.drawPolygon(corners, std::size(corners));
    }

    void Send(bool dropDown)
    {
        // The slot is the one that SetDropDownCommand fills. While it holds no command, a
        // drop-down falls back on the item's own command.
        const int dropDownCommand = dropDown ? GetCommandSlot(this, CommandKey::MenuOpening) : kNoCommand;
        // The button takes no focus, so a click alone would leave it in an edit control. This has
        // to happen before the command is sent.
        LoseEditControlFocus(this);
        SendCommand(this, dropDownCommand >= 0 ? dropDownCommand : CommandOf(defaultAction()));
    }

    bool m_wholeDropDown;
};

void AddItem(QToolBar& bar, QActionGroup& selectable, const ToolBarItem& item)
{
    if (item.kind == ToolBarItemKind::Separator)
        return;
    if (item.kind == ToolBarItemKind::FlexibleSpace) {
        // An expanding empty widget takes the spare width and pushes the items after it to the far
        // end. Its place carries kNoCommand, so it does not answer for an item.
        auto* space = new QWidget(&bar);
        space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        bar.addWidget(space)->setData(kNoCommand);
        return;
    }
    auto* action = new QAction(ToQIcon(LGuiImage(item.icon)), ToQtCaption(item.label), &bar);
    // A tool button takes its label from the action's icon text, which is also what SetItemLabel
    // changes.
    action->setIconText(ToQtCaption(item.label));
    action->setToolTip(ToQtToolTip(item.toolTip.empty() ? item.label : item.toolTip));
    action->setData(item.command);
    action->setCheckable(item.IsSelectable() || item.IsCheck());
    // The group is exclusive by default, so selecting one of these items clears the others across
    // the whole bar. Check items stay out of it and toggle independently.
    if (item.IsSelectable())
        selectable.addAction(action);
    // The command is stored twice: on the default action for Send, and on the place for FindPlace.
    bar.addWidget(new ItemButton(item, action))->setData(item.command);
}

// The bar's own action for the item, which decides whether it takes up room.
QAction* FindPlace(const QToolBar* bar, int command)
{
    // A missing bar or a negative command searches an empty list. If two items share a command,
    // the first one is found.
    for (QAction* place : bar&& command >= 0 ? bar->actions() : QList<QAction*>()) {
        if (CommandOf(place) == command)
            return place;
    }
    return nullptr;
}

QToolButton* FindButton(const QToolBar* bar, int command)
{
    QAction* place = FindPlace(bar, command);
    // The cast relies on AddItem: the only other widgets in the bar are spaces, and those carry no
    // command.
    return place ? static_cast<QToolButton*>(bar->widgetForAction(place)) : nullptr;
}

} // namespace

LToolBar::LToolBar(LWindow& window, std::span<const ToolBarItem> items) : m_window(window)
{
    NativeWindow* native = window.GetNativeWindow();
    if (!native)
        return;
    if (native->Toolbar())
        Application::DeleteWhenIdle(native->Toolbar());

    auto* bar = new QToolBar(window.GetView());
    auto* selectable = new QActionGroup(bar);
    for (const ToolBarItem& item : items)
        AddItem(*bar, *selectable, item);
    bar->resize(window.GetClientSize().width, bar->sizeHint().height());
    native->SetToolbar(bar);
    Show(true);
}

QToolBar* LToolBar::GetBar() const
{
    const LWindowBase* window = m_window.Get();
    const NativeWindow* native = window ? NativeWindow::Around(window->GetView()) : nullptr;
    // Since the bar is looked up afresh, a handle made for a bar that has been replaced acts on
    // the new one.
    return native ? static_cast<QToolBar*>(native->Toolbar()) : nullptr;
}

QAction* LToolBar::FindAction(int command) const
{
    const QToolButton* button = FindButton(GetBar(), command);
    return button ? button->defaultAction() : nullptr;
}

void LToolBar::Show(bool show)
{
    ShowHandle(GetBar(), show);
    // The bar covers part of the client area, so the controls are laid out again whenever it is
    // shown or hidden.
    if (LWindow* window = GetLWindowFromHandle(GetBar()))
        window->RelayoutControls();
}

bool LToolBar::IsVisible() const
{
    return IsHandleVisible(GetBar());
}

void LToolBar::EnableItem(int command, bool enable)
{
    if (QAction* action = FindAction(command))
        action->setEnabled(enable);
}

bool LToolBar::IsItemEnabled(int command) const
{
    const QAction* action = FindAction(command);
    return action && action->isEnabled();
}

void LToolBar::ShowItem(int command, bool show)
{
    // In a QToolBar, an added widget is shown or hidden through its action, not directly; the
    // place also gives up its room in the bar.
    if (QAction* place = FindPlace(GetBar(), command)) {
        place->setVisible(show);
        FindButton(GetBar(), command)->setEnabled(IsItemEnabled(command)); // the place has just set its own state
    }
}

bool LToolBar::IsItemVisible(int command) const
{
    const QAction* place = FindPlace(GetBar(), command);
    return place && place->isVisible();
}

void LToolBar::SelectItem(int command, bool select)
{
    if (QAction* action = FindAction(command))
        action->setChecked(select);
}

bool LToolBar::IsItemSelected(int command) const
{
    const QAction* action = FindAction(command);
    return action && action->isChecked();
}

void LToolBar::SetItemLabel(int command, std::string_view label)
{
    if (QAction* action = FindAction(command))
        action->setIconText(ToQtCaption(label));
}

void LToolBar::SetItemIcon(int command, ImageId icon)
{
    if (QAction* action = FindAction(command))
        action->setIcon(ToQIcon(LGuiImage(icon)));
}

void LToolBar::SetItemToolTip(int command, std::string_view text)
{
    if (QAction* action = FindAction(command))
        action->setToolTip(ToQtToolTip(text));
}

void LToolBar::SetDropDownCommand(int command, int dropDownCommand)
{
    // The slot sits on the button itself, where Send reads it, so it is lost when the bar is
    // replaced.
    SetCommandSlot(FindButton(GetBar(), command), CommandKey::MenuOpening, dropDownCommand);
}

PixelRect LToolBar::GetItemRect(int command) const
{
    const QToolButton* button = FindButton(GetBar(), command);
    // The rectangle takes the bar's full height rather than the button's, so a drop-down opened at
    // its lower edge starts below the bar.
    return button ? PixelRect{button->x(), 0, button->width(), GetBar()->height()} : PixelRect{};
}

} // namespace tolvane
