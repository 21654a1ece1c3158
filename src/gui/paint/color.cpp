#include "gui/paint/color.h"

#include "gui/widgets/qt_paint.h"

#include <QGuiApplication>
#include <QPalette>

#include <cmath>

namespace tolvane {
namespace {

uint8_t ToComponent(double value)
{
    return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
}

} // namespace

LGuiColor MixColors(LGuiColor from, LGuiColor to, double amount)
{
    const auto mix = [amount](double a, double b) { return ToComponent(std::round(std::lerp(a, b, amount))); };
    return {mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue)};
}

LGuiColor ScaleColor(LGuiColor color, double factor)
{
    return {ToComponent(color.red * factor), ToComponent(color.green * factor), ToComponent(color.blue * factor)};
}

LGuiColor GetSystemColor(SystemColor role)
{
    const QPalette palette = QGuiApplication::palette();
    const auto active = [&](QPalette::ColorRole of) { return FromQColor(palette.color(QPalette::Active, of)); };
    switch (role) {
    case SystemColor::Window:
        return active(QPalette::Window);
    case SystemColor::WindowText:
        return active(QPalette::WindowText);
    case SystemColor::Control:
        return active(QPalette::Base);
    case SystemColor::ControlText:
        return active(QPalette::Text);
    case SystemColor::DisabledText:
        return FromQColor(palette.color(QPalette::Disabled, QPalette::Text));
    case SystemColor::Highlight:
        return active(QPalette::Highlight);
    case SystemColor::HighlightedText:
        return active(QPalette::HighlightedText);
    }
    return kBlack;
}

} // namespace tolvane
