/*
 * Measures texts and controls in pixels from Qt's font metrics and size hints, and uses the
 * results to place a dialog's button row and the status bar. A control is reached through its id;
 * a missing one yields no font, an empty title and the role None, from which the measures fall
 * back to small or zero sizes. The button row is filled from the right edge leftwards, and
 * afterwards its Tab order is set from left to right.
 */
#include "gui/core/control_measures.h"

#include "gui/widgets/label.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace tolvane {
namespace {

using ButtonRole = NativeControl::ButtonRole;

constexpr int kButtonSlack = 4;
constexpr int kSeparatorHeight = 2;

// Truncating would make a text's space too narrow by a fraction of a pixel: 52.1 must become 53.
int RoundUp(double pixels)
{
    return static_cast<int>(std::ceil(pixels));
}

int TextWidth(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    double widest = 0;
    // Lines are measured one by one because the width needed is that of the longest, not of their
    // sum.
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return RoundUp(widest);
}

// An id below 1 gives the application's font and an existing control its own. For a missing
// control the result is empty, which callers turn into a zero size.
std::optional<QFont> FontOf(const LWindowBase& window, int id)
{
    if (id < 1)
        return QApplication::font();
    const QWidget* control = window.GetControlHandle(id);
    return control ? std::optional(control->font()) : std::nullopt;
}

std::string TitleOf(const LWindowBase& window, int id)
{
    const auto* control = FindControl<NativeControl>(window, id);
    return control ? FromQt(control->Title()) : std::string();
}

ButtonRole RoleOf(const LWindowBase& window, int id)
{
    const auto* control = FindControl<NativeControl>(window, id);
    return control ? control->GetButtonRole() : ButtonRole::None;
}

} // namespace

int LControlMeasures::GetTextWidth(std::string_view text)
{
    return TextWidth(QApplication::font(), ToQt(text));
}

int LControlMeasures::GetWrappedTextHeight(std::string_view text, int width)
{
    return MeasureWrappedText(QApplication::font(), ToQt(text), width);
}

// Asks a temporary button that is never shown, so the QApplication must already exist.
int LControlMeasures::GetPushButtonWidth(std::string_view text)
{
    // The style itself leaves a long caption hardly any room at the sides.
    return std::max(QPushButton(ToQtCaption(text)).sizeHint().width(), GetTextWidth(text) + CharsWide(3));
}

int LControlMeasures::GetTextWidthInControlFont(int id, std::string_view text) const
{
    const std::optional<QFont> font = FontOf(*this, id);
    return font ? TextWidth(*font, ToQt(text)) : 0;
}

int LControlMeasures::GetWrappedTextHeightInControlFont(int id, std::string_view text, int width) const
{
    const std::optional<QFont> font = FontOf(*this, id);
    return font ? MeasureWrappedText(*font, ToQt(text), width) : 0;
}

FontExtent LControlMeasures::GetControlLineHeight(int id) const
{
    const std::optional<QFont> font = FontOf(*this, id);
    if (!font)
        return {};
    const QFontMetricsF metrics(*font);
    return {RoundUp(metrics.ascent()), RoundUp(metrics.descent())};
}

int LControlMeasures::GetControlTitleWidth(int id) const
{
    return GetTextWidthInControlFont(id, TitleOf(*this, id));
}

int LControlMeasures::GetControlTitleHeight(int id, int width) const
{
    return GetWrappedTextHeightInControlFont(id, TitleOf(*this, id), width);
}

int LControlMeasures::GetButtonWidth(int id) const
{
    // A missing control has the role None too, so it leaves here before its handle is dereferenced
    // below.
    if (RoleOf(*this, id) == ButtonRole::None)
        return 0;
    // Only push buttons get the three characters of margin. With a title of 80, a hint of 90 and a
    // margin of 24, the width is max(90 + 4, 80 + 24) = 104.
    const int withMargins = RoleOf(*this, id) == ButtonRole::Push ? GetControlTitleWidth(id) + CharsWide(3) : 0;
    return std::max(GetControlHandle(id)->sizeHint().width() + kButtonSlack, withMargins);
}

int LControlMeasures::GetCheckBoxWidth(int id) const
{
    // The three characters are added even when the title is empty or the control missing, so the
    // result does not drop to 0.
    return GetControlTitleWidth(id) + CharsWide(3);
}

int LControlMeasures::GetDialogButtonWidth() const
{
    // Without a Cancel button GetButtonWidth gives 0, and the standard width wins.
    return std::max(GetButtonWidth(kCommandCancel), kDialogButtonWidth);
}

void LControlMeasures::LayoutDialogButtons(int x, int y, int width, int height)
{
    LayoutDialogButtonsWithExtra(kNoCommand, x, y, width, height);
}

void LControlMeasures::LayoutDialogButtonsWithExtra(int extraId, int x, int y, int width, int height)
{
    const int top = y + height - kLineHeight - kDialogMarginY;
    MoveControl(kButtonSeparatorId, kDialogMarginX, top - kCharHeight, width - 2 * kDialogMarginX, kSeparatorHeight);
    MoveControl(kCommandHelp, std::max(x, 0) + kDialogMarginX, top, kLineHeight, kLineHeight);

    // The right edge for the next button, moved left by each placement. From 400, a button 80 wide
    // goes to 320, and with a gap of 8 the next one ends at 312.
    int right = width - kDialogMarginX;
    const auto placeLeftwards = [&](int id, int buttonWidth) {
        MoveControl(id, right - buttonWidth, top, buttonWidth, kLineHeight);
        right -= buttonWidth + kControlGap;
    };
    // OK comes first and so ends up rightmost. A missing button takes no space, which lets Cancel
    // move into OK's place.
    for (const int id : {kCommandOk, kCommandCancel}) {
        if (GetControlHandle(id))
            placeLeftwards(id, std::max(GetButtonWidth(id), kDialogButtonWidth));
    }
    // kNoCommand is negative and is never looked up. An id that is not a button's counts as no
    // extra either.
    const ButtonRole extraRole = extraId >= 0 ? RoleOf(*this, extraId) : ButtonRole::None;
    const bool hasExtra = extraRole != ButtonRole::None;
    if (hasExtra)
        placeLeftwards(extraId,
                       extraRole == ButtonRole::CheckBox ? GetCheckBoxWidth(extraId) : GetButtonWidth(extraId));

    // Dialogs create their extra button among their own controls, yet Tab should go along the row from the left.
    std::vector<int> row{kCommandHelp, kCommandCancel, kCommandOk};
    // Index 1 lies between Help and Cancel, matching the extra button's place in the row.
    if (hasExtra)
        row.insert(row.begin() + 1, extraId);
    QWidget* previous = nullptr;
    for (const int id : row) {
        if (QWidget* button = GetControlHandle(id)) {
            // Links each existing button to the one before it, so missing ones leave no break in
            // the chain.
            if (previous)
                QWidget::setTabOrder(previous, button);
            previous = button;
        }
    }
}

int LControlMeasures::LayoutBottomBar(int width, int height)
{
    // The full height comes back when there is no status bar, so callers can use the result either
    // way.
    if (!GetControlHandle(kStatusBarId))
        return height;
    MoveControl(kStatusBarId, 0, height - kStatusBarHeight, width, kStatusBarHeight);
    return height - kStatusBarHeight;
}

} // namespace tolvane
