#include "gui/core/message_box.h"

#include "base/product.h"
#include "gui/core/main_menu.h"
#include "gui/core/toolkit.h"
#include "gui/widgets/mnemonics.h"
#include "gui/widgets/native_window.h"
#include "gui/widgets/qt_conversions.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace tolvane {
namespace {

constexpr int kEndedWithoutButton = 2;
constexpr int kLeastTextWidth = 320;

QMessageBox::Icon IconFor(AlertStyle style)
{
    switch (style) {
    case AlertStyle::Warning:
        return QMessageBox::Warning;
    case AlertStyle::Critical:
        return QMessageBox::Critical;
    case AlertStyle::Informational:
        break;
    }
    return QMessageBox::Information;
}

int FindEscapeButton(const LMessageBox& box)
{
    if (box.escapeButton > 0)
        return box.escapeButton;
    return box.buttons[1].empty() && box.buttons[2].empty() ? 1 : 0;
}

// The body of a box. A label wraps only at spaces, so that a path runs past the border and its end, which names the
// file, is lost; this breaks a run that is too long for a line wherever it must.
class BodyText : public QPlainTextEdit {
public:
    BodyText(const QString& text, QWidget* parent) : QPlainTextEdit(text, parent)
    {
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFocusPolicy(Qt::ClickFocus);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setBackgroundVisible(false);
        viewport()->setAutoFillBackground(false);
        document()->setDocumentMargin(0);
        QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override
    {
        QTextDocument measured;
        measured.setDefaultFont(font());
        measured.setDocumentMargin(0);
        QTextOption option = measured.defaultTextOption();
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        measured.setDefaultTextOption(option);
        measured.setPlainText(toPlainText());
        measured.setTextWidth(width - CursorRoom());
        return static_cast<int>(std::ceil(measured.size().height())) + 1;
    }

    // As wide as the text wants, within half the screen; a box does not grow past that for one long name.
    QSize sizeHint() const override
    {
        QTextDocument measured;
        measured.setDefaultFont(font());
        measured.setDocumentMargin(0);
        measured.setPlainText(toPlainText());
        const int widest = screen() ? screen()->availableGeometry().width() / 2 : kLeastTextWidth;
        const int width =
            std::clamp(static_cast<int>(std::ceil(measured.idealWidth())) + CursorRoom(), kLeastTextWidth, widest);
        return {width, heightForWidth(width)};
    }

    QSize minimumSizeHint() const override { return {kLeastTextWidth, heightForWidth(kLeastTextWidth)}; }

private:
    // The text cursor of a selection needs a pixel beside the last character.
    static int CursorRoom() { return 2; }
};

// Puts the body in place of the box's own label, which stays for those who read the box's informative text.
void ShowBodyWrappedAnywhere(QMessageBox& alert)
{
    auto* label = alert.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    auto* grid = qobject_cast<QGridLayout*>(alert.layout());
    const int index = label && grid ? grid->indexOf(label) : -1;
    if (index < 0)
        return;
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    auto* body = new BodyText(label->text(), &alert);
    body->setFont(label->font());
    body->setPalette(label->palette());
    label->hide();
    grid->addWidget(body, row, column, rowSpan, columnSpan);
}

void SetTexts(QMessageBox& alert, const LMessageBox& box)
{
    alert.setWindowTitle(ToQt(kProductName));
    alert.setTextFormat(Qt::PlainText);
    alert.setText(ToQt(box.caption));
    alert.setInformativeText(ToQt(box.text));

    // The text format above reaches only the headline, and a label with a buddy would read '&'.
    for (QLabel* label : alert.findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    if (auto* headline = alert.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        QFont bold = headline->font();
        bold.setBold(true);
        headline->setFont(bold);
        headline->setMinimumWidth(kLeastTextWidth);
    }
}

} // namespace

int LMessageBox::Run()
{
    StartToolkit();
    QMessageBox alert;
    alert.setIcon(IconFor(style));
    SetTexts(alert, *this);

    // With one role for all, Qt keeps their order and guesses at no escape button. The first goes to the right.
    std::array<QPushButton*, 3> added{};
    const int escape = FindEscapeButton(*this);
    for (int number = static_cast<int>(buttons.size()); number >= 1; --number) {
        const std::string& title = buttons[number - 1];
        if (!title.empty())
            added[number - 1] = alert.addButton(ToQtCaption(title), QMessageBox::ActionRole);
        if (number == escape)
            alert.setEscapeButton(added[number - 1]);
    }
    // Qt ends a box by Escape or its close box only through a button: this one is never seen.
    QPushButton* closer = nullptr;
    if (escapeButton == kEscapeCloses) {
        closer = alert.addButton(QString(), QMessageBox::RejectRole);
        closer->hide();
        alert.setEscapeButton(closer);
    }
    QPushButton* preferred = added[size_t(std::clamp(defaultButton, 1, 3) - 1)];
    alert.setDefaultButton(preferred ? preferred : added[0]);

    if (!suppressionTitle.empty()) {
        alert.setCheckBox(new QCheckBox(ToQtCaption(suppressionTitle), &alert));
        alert.checkBox()->setChecked(suppressed);
    }

    AssignMnemonics(alert);
    ShowBodyWrappedAnywhere(alert);
    if (auto* grid = qobject_cast<QGridLayout*>(alert.layout()); grid && coversOwner && owner && owner->GetView()) {
        const int least =
            owner->GetView()->window()->width() - grid->contentsMargins().left() - grid->contentsMargins().right();
        grid->addItem(new QSpacerItem(least, 0, QSizePolicy::Fixed), grid->rowCount(), 0, 1, grid->columnCount());
    }
    SetOwnerWindow(alert, owner && owner->IsShowing() ? owner->GetView() : QApplication::activeModalWidget());
    DisableMainMenu();
    alert.exec();
    EnableMainMenu();

    if (alert.checkBox())
        suppressed = alert.checkBox()->isChecked();
    if (closer && (!alert.clickedButton() || alert.clickedButton() == closer))
        return 0;
    if (!alert.clickedButton())
        return escape > 0 && added[1] ? escape : kEndedWithoutButton;
    return static_cast<int>(std::ranges::find(added, alert.clickedButton()) - added.begin()) + 1;
}

bool LMessageBox::AskFirstButton(const LWindowBase* owner, std::string_view text, std::string_view caption,
                                 std::string_view first, std::string_view second)
{
    LMessageBox box(owner, text, caption);
    box.buttons = {std::string(first), std::string(second)};
    box.escapeButton = 2;
    return box.Run() == 1;
}

bool LMessageBox::AskSecondButton(const LWindowBase* owner, std::string_view text, std::string_view caption,
                                  std::string_view second, std::string_view first)
{
    return !AskFirstButton(owner, text, caption, first, second);
}

} // namespace tolvane
