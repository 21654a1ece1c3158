#include "gui/core/message_box.h"

#include "base/product.h"
#include "gui/core/main_menu.h"
#include "gui/core/toolkit.h"
#include "gui/widgets/native_window.h"
#include "gui/widgets/qt_conversions.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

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
    alert.setDefaultButton(added[0]);

    if (!suppressionTitle.empty()) {
        alert.setCheckBox(new QCheckBox(ToQtCaption(suppressionTitle), &alert));
        alert.checkBox()->setChecked(suppressed);
    }

    SetOwnerWindow(alert, owner && owner->IsShowing() ? owner->GetView() : QApplication::activeModalWidget());
    DisableMainMenu();
    alert.exec();
    EnableMainMenu();

    if (alert.checkBox())
        suppressed = alert.checkBox()->isChecked();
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
