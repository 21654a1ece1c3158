/*
 * Draws every kind of button and turns mouse and keyboard input into commands for the window. The
 * kind decides whether a button can stay checked, what paintEvent draws and when commands go out.
 * A button with a Down command sends it on the press and its Up command on the release; the others
 * send on Qt's clicked signal, apart from the arrow of a drop-down button, which acts on the
 * press. Radio buttons keep no list of their set: it is gathered from the parent's children each
 * time, so they need a parent before they are grouped or checked.
 */
#include "gui/widgets/button.h"

#include "gui/paint/paint_context.h"
#include "gui/widgets/label.h"
#include "gui/widgets/mnemonics.h"
#include "gui/widgets/native_window.h"
#include "gui/widgets/qt_conversions.h"
#include "gui/widgets/qt_paint.h"

#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace tolvane {
namespace {

// The size hint, the hit test in mousePressEvent and the painting all use this width, so the arrow
// is pressed where it is drawn.
constexpr int kArrowWidth = 20;
constexpr int kIndicatorSize = 14;
constexpr int kIndicatorWidth = kIndicatorSize + 6;
constexpr int kTextMargin = 10;
constexpr int kImageMargin = 2;
constexpr int kImageGap = 4;
constexpr int kFocusInset = 3;

} // namespace

LNativeButton::LNativeButton(Kind kind, std::string_view title)
{
    // A click leaves the keyboard where it is, so that a list keeps its focus while its buttons are used.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    SetKind(kind);
    SetTitle(title);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        // Unchecking the others raises this signal in them with on false, which stops here, so the
        // buttons do not call each other in circles.
        if (on && m_kind == Kind::Radio) {
            UncheckOtherRadioButtons();
            TakeRadioTabStop();
        }
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A button with a Down command sends its Up command from mouseReleaseEvent instead. That
        // also happens when the pointer was dragged off the button, where Qt does not emit
        // clicked.
        if (!SendsOnPress())
            SendCommandUp();
    });
}

void LNativeButton::SetKind(Kind kind)
{
    m_kind = kind;
    setCheckable(HasIndicator() || kind == Kind::CheckButton || kind == Kind::Disclosure);
    setAccessibleName(kind == Kind::Help ? QStringLiteral("Help") : QString());
    update();
}

void LNativeButton::SetRadioGroup(int group)
{
    m_radioGroup = group;
    // Until one is checked or focused, the first of the set is the one that Tab reaches; those
    // added after it give up their stop.
    if (m_kind == Kind::Radio && RadioSet().front() != this)
        setFocusPolicy(Qt::NoFocus);
}

void LNativeButton::SetTitle(std::string_view title)
{
    // m_title is the plain caption, used to measure and shorten it. text() is the form with the
    // mark for the Alt key's letter, so the two must be set together.
    m_title = ToQt(title);
    setText(ToQtCaption(title));
    // A dialog gives its letters when it is shown: a caption set after that gets one of those still free.
    if (QWidget* dialog = window(); isVisible() && dialog->windowType() == Qt::Dialog)
        AssignMnemonics(*dialog);
}

void LNativeButton::SetImage(const LGuiImage& image)
{
    setIcon(ToQIcon(image));
    setIconSize({image.GetSize().width, image.GetSize().height});
}

void LNativeButton::SetBorderOnHover(bool onlyOnHover)
{
    m_borderOnHover = onlyOnHover;
    update();
}

void LNativeButton::SetTextColor(const QColor& color)
{
    QPalette colors = palette();
    // The disabled colours stay as they are, so that a disabled button still looks disabled.
    // PaintLabel draws with ButtonText and PaintWithIndicator with WindowText, hence both roles.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colors.setColor(group, QPalette::ButtonText, color);
        colors.setColor(group, QPalette::WindowText, color);
    }
    setPalette(colors);
}

// The container is not owned and is called at each repaint, so it must outlive the button or be
// replaced by null first. Null brings back the normal drawing.
void LNativeButton::SetCustomDraw(LCoolButtonContainer* container)
{
    m_customDraw = container;
    update();
}

void LNativeButton::SetHeldDown(bool down)
{
    // The kind comes first because Qt ignores setChecked on a button that is not checkable. A
    // click changes only the checked state, so m_heldDown still holds what the program asked for.
    SetKind(Kind::CheckButton);
    m_heldDown = down;
    setChecked(down);
}

QSize LNativeButton::sizeHint() const
{
    const int textWidth = fontMetrics().horizontalAdvance(m_title);
    if (HasIndicator())
        return {kIndicatorWidth + textWidth + 1, kLineHeight};
    if (m_kind == Kind::Help || m_kind == Kind::Disclosure)
        return {kLineHeight, kLineHeight};

    // With a text 60 wide and an image 16 wide beside it, the content is 16 + 4 + 60 = 80; margins
    // make it 100, and a drop-down arrow 120. With the text below the image, the wider of the two
    // counts and their heights add up.
    QSize content(textWidth, fontMetrics().height());
    if (!icon().isNull() && m_textPosition == LButtonStyle::TextPosition::BelowImage)
        content = {std::max(textWidth, iconSize().width()), content.height() + kImageGap + iconSize().height()};
    else if (!icon().isNull())
        content = {iconSize().width() + kImageGap + textWidth, std::max(content.height(), iconSize().height())};
    return {content.width() + 2 * kTextMargin + (m_kind == Kind::DropDown ? kArrowWidth : 0),
            std::max(kLineHeight, content.height() + 2 * kImageMargin)};
}

NativeControl::ButtonRole LNativeButton::GetButtonRole() const
{
    if (m_kind == Kind::Cool || m_kind == Kind::Push)
        return ButtonRole::Push;
    return m_kind == Kind::CheckBox ? ButtonRole::CheckBox : ButtonRole::Other;
}

void LNativeButton::ShowAsDefault(bool isDefault)
{
    m_default = isDefault;
    update();
}

void LNativeButton::nextCheckState()
{
    // Qt calls this for each click. A radio button that is already checked stays checked; only
    // another one of its set can clear it.
    setChecked(m_kind == Kind::Radio || !isChecked());
}

void LNativeButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return event->ignore();
    LoseEditControlFocus(this);
    // On a button 100 wide the arrow starts at x = 80. Returning here leaves m_mousePressed false,
    // so the release is ignored and no Up command follows.
    if (m_kind == Kind::DropDown && event->position().x() >= width() - kArrowWidth) {
        RaiseCommand(this, CommandKey::Down);
        return;
    }
    SendCommand(this, SendsOnPress() ? GetCommandSlot(this, CommandKey::Down) : kNoCommand);
    // The Down command may have disabled the button, so this is asked only after it was sent. If
    // so, the button does not go down and the release sends nothing.
    m_mousePressed = isEnabled();
    if (m_mousePressed)
        QAbstractButton::mousePressEvent(event);
}

void LNativeButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The flag is cleared only for the left button, because the test before it ends the check
    // early. Releasing the right button while the left is held thus does not lose the press.
    if (event->button() != Qt::LeftButton || !std::exchange(m_mousePressed, false))
        return event->ignore();
    // Asked before the base class runs, because that emits signals whose handlers may change the
    // kind or the commands.
    const bool sendsOnRelease = SendsOnPress();
    QAbstractButton::mouseReleaseEvent(event);
    if (sendsOnRelease)
        SendCommandUp();
}

void LNativeButton::keyPressEvent(QKeyEvent* event)
{
    // The arrow keys are the window's, except among radio buttons, where they move the check.
    const int key = event->key();
    if (m_kind == Kind::Radio && (key == Qt::Key_Up || key == Qt::Key_Left))
        CheckNeighbourInSet(-1);
    else if (m_kind == Kind::Radio && (key == Qt::Key_Down || key == Qt::Key_Right))
        CheckNeighbourInSet(1);
    else if (key == Qt::Key_Space)
        QAbstractButton::keyPressEvent(event);
    else
        event->ignore();
}

bool LNativeButton::PressesOnReturn() const
{
    return m_kind == Kind::Cool || m_kind == Kind::Push || m_kind == Kind::Help;
}

void LNativeButton::focusInEvent(QFocusEvent* event)
{
    if (m_kind == Kind::Radio)
        TakeRadioTabStop();
    QAbstractButton::focusInEvent(event);
    // StyleOption draws the default button according to which button has the keyboard, so gaining
    // or losing the focus here can change the look of another button.
    if (const NativeWindow* window = NativeWindow::Around(this); window && PressesOnReturn())
        window->RepaintDefaultButtons();
}

void LNativeButton::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    if (const NativeWindow* window = NativeWindow::Around(this); window && PressesOnReturn())
        window->RepaintDefaultButtons();
}

// The down command of a drop-down button belongs to its arrow.
bool LNativeButton::SendsOnPress() const
{
    return m_kind != Kind::DropDown && GetCommandSlot(this, CommandKey::Down) != kNoCommand;
}

void LNativeButton::SendCommandUp()
{
    if (!isEnabled())
        return;
    // Everything is read before the first command goes out, as its handler may change the slots.
    // With id 40 and Up command 41, both 41 and 40 are sent; if the Up command is 40 too, it is
    // sent once. An id that serves as the Down command is not sent here.
    const int id = ControlIdOf(this);
    const int up = GetCommandSlot(this, CommandKey::Up);
    const bool sendsIdToo = id != up && id != GetCommandSlot(this, CommandKey::Down);
    SendCommand(this, up);
    if (sendsIdToo)
        SendCommand(this, id);
}

std::vector<LNativeButton*> LNativeButton::RadioSet() const
{
    std::vector<LNativeButton*> set;
    for (QObject* sibling : parent()->children()) {
        auto* button = dynamic_cast<LNativeButton*>(sibling);
        if (button && button->m_kind == Kind::Radio && button->m_radioGroup == m_radioGroup)
            set.push_back(button);
    }
    return set;
}

void LNativeButton::UncheckOtherRadioButtons()
{
    for (LNativeButton* other : RadioSet()) {
        if (other != this)
            other->setChecked(false);
    }
}

// Tab reaches a set of radio buttons once, at the checked or last focused one.
void LNativeButton::TakeRadioTabStop()
{
    for (LNativeButton* button : RadioSet())
        button->setFocusPolicy(button == this ? Qt::TabFocus : Qt::NoFocus);
}

// Goes round the set from this button, skipping disabled and hidden ones, and does nothing if no
// other is usable. Adding count keeps the index from going negative: in a set of four, a step back
// from 0 gives (0 - 1 + 4) % 4 = 3, and if that one is disabled, the next try gives 2.
void LNativeButton::CheckNeighbourInSet(int step)
{
    const std::vector<LNativeButton*> set = RadioSet();
    const auto count = std::ssize(set);
    const auto self = std::ranges::find(set, this) - set.begin();
    for (std::ptrdiff_t distance = 1; distance < count; ++distance) {
        LNativeButton* next = set[static_cast<size_t>((self + step * distance + count) % count)];
        if (next->isEnabled() && !next->isHidden()) {
            // NoFocus keeps Tab and clicks away but not setFocus, so this works on a button
            // without the tab stop; its focusInEvent then takes the stop over. The click checks it
            // and sends its command.
            next->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            next->click();
            return;
        }
    }
}

QStyleOptionButton LNativeButton::StyleOption() const
{
    QStyleOptionButton option;
    option.initFrom(this);
    option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
    // While another push button has the keyboard, Return presses that one, and the style shows it so.
    const NativeWindow* window = NativeWindow::Around(this);
    option.features.setFlag(QStyleOptionButton::DefaultButton,
                            m_default && (!window || hasFocus() || window->IsDefaultButtonInCharge()));
    return option;
}

void LNativeButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    if (m_customDraw)
        return PaintCustom(painter);
    if (m_kind == Kind::Disclosure)
        return painter.drawPrimitive(isChecked() ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowRight,
                                     StyleOption());
    if (HasIndicator())
        return PaintWithIndicator(painter);

    // With the border only on hover, the frame still shows while the button is down, checked or
    // focused, so that these states can be seen without the pointer.
    if (!m_borderOnHover || isDown() || isChecked() || hasFocus() || (underMouse() && isEnabled()))
        painter.drawControl(QStyle::CE_PushButtonBevel, StyleOption());
    QRect area = rect() - QMargins(kImageMargin, kImageMargin, kImageMargin, kImageMargin);
    if (m_kind == Kind::DropDown) {
        PaintDropDownArrow(painter);
        area.setRight(width() - kArrowWidth);
    }
    PaintLabel(painter, area);
    // The style marks the default button as it marks a focused one, so the default needs a sign of its own focus.
    if (m_default && hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect() - QMargins(kFocusInset, kFocusInset, kFocusInset, kFocusInset);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void LNativeButton::PaintCustom(QPainter& painter) const
{
    if (!WindowOf(this))
        return;
    LPaintContext context(painter, {width(), height()}, FromQRect(rect()));
    context.SetFont(FromQFont(font()));
    m_customDraw->PaintButton(context, ControlIdOf(this));
}

void LNativeButton::PaintWithIndicator(QStylePainter& painter) const
{
    const QRect textArea = rect() - QMargins(kIndicatorWidth, 0, 0, 0);
    // The text wraps only if it is too wide for one line and there is height for two. The
    // indicator then stays beside the first line; otherwise it is centred, at y = (25 - 14 + 1) /
    // 2 = 6 in a height of 25.
    const bool wraps = height() >= 2 * fontMetrics().height() && sizeHint().width() > width();

    QStyleOptionButton option = StyleOption();
    option.rect = {0, ((wraps ? kLineHeight : height()) - kIndicatorSize + 1) / 2, kIndicatorSize, kIndicatorSize};
    painter.drawPrimitive(m_kind == Kind::Radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox,
                          option);
    painter.setPen(palette().color(QPalette::WindowText));
    if (wraps)
        DrawLabelText(painter, textArea, m_title, Qt::AlignLeft);
    else
        painter.drawText(textArea, Qt::AlignVCenter | Qt::TextShowMnemonic,
                         WithMnemonic(fontMetrics().elidedText(m_title, Qt::ElideRight, textArea.width())));
}

void LNativeButton::PaintDropDownArrow(QStylePainter& painter) const
{
    constexpr int kInset = 4;
    QStyleOptionButton option = StyleOption();
    option.rect = {width() - kArrowWidth, 0, kArrowWidth - 1, height()};
    painter.fillRect(option.rect.x(), kInset, 1, height() - 2 * kInset, palette().mid());
    painter.drawPrimitive(QStyle::PE_IndicatorArrowDown, option);
}

void LNativeButton::PaintLabel(QStylePainter& painter, const QRect& area) const
{
    const bool below = m_textPosition == LButtonStyle::TextPosition::BelowImage;
    const bool left = m_textPosition == LButtonStyle::TextPosition::Left;
    QString title = m_kind == Kind::Help ? QStringLiteral("?") : m_title;
    const int gap = icon().isNull() || title.isEmpty() ? 0 : kImageGap;
    const int textHeight = below && gap ? gap + fontMetrics().height() : 0;

    QSize image = icon().isNull() ? QSize(0, 0) : iconSize();
    // An image too large for the room left by the text is shrunk in proportion, never enlarged: 40
    // by 40 in a room of 30 by 20 becomes 20 by 20.
    if (const QSize room = area.size() - QSize(0, textHeight); image.boundedTo(room) != image)
        image.scale(room, Qt::KeepAspectRatio);
    const int indent = left ? kImageGap : 0;
    const int imageWidth = below ? 0 : image.width() + gap;
    title = fontMetrics().elidedText(title, Qt::ElideRight, area.width() - indent - imageWidth);

    QRect imageArea({}, image);
    QRect textArea = area;
    if (below) {
        // Image, gap and text are centred as one block. In an area 46 high, an image of 24 with a
        // gap of 4 and a text line of 14 starts 2 below the top.
        imageArea.moveTo(area.x() + (area.width() - image.width()) / 2,
                         area.y() + (area.height() - image.height() - textHeight) / 2);
        textArea.setTop(imageArea.bottom() + 1);
    } else {
        // Image and title are centred together: in a width of 96, an image of 16, a gap of 4 and a
        // title of 40 leave 36, so the image starts at 18 and the text at 38. In the Left position
        // the image starts 4 from the edge instead.
        const int freeWidth = area.width() - imageWidth - fontMetrics().horizontalAdvance(title);
        imageArea.moveTo(area.x() + (left ? indent : freeWidth / 2), area.y() + (area.height() - image.height()) / 2);
        textArea.setLeft(imageArea.x() + imageWidth);
    }
    icon().paint(&painter, imageArea, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    painter.setPen(isChecked() && isEnabled() ? QColor(Qt::blue) : palette().color(QPalette::ButtonText));
    painter.drawText(textArea, (below ? Qt::AlignCenter : Qt::AlignVCenter) | Qt::TextDontClip | Qt::TextShowMnemonic,
                     WithMnemonic(title));
}

// The caption as it is drawn: with its Alt key's letter underlined, unless it had to be shortened.
QString LNativeButton::WithMnemonic(const QString& shown) const
{
    // A shortened caption may have lost the marked letter, and TextShowMnemonic would read an
    // ampersand in it as a mark, so it is escaped instead.
    return shown == m_title ? text() : EscapeMnemonics(shown);
}

} // namespace tolvane
