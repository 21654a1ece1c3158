#include "gui/paint/font.h"

#include "base/file.h"
#include "base/text.h"
#include "gui/widgets/text_block.h"

#include <QFontDatabase>

#include <cstdlib>

namespace tolvane {
namespace {

constexpr int kThinnestWeight = 100;
constexpr int kHeaviestWeight = 900;

QStringList RegisterFamilies(const std::string& path)
{
    // Qt reads the file later, by its name; what could hold it, such as a pipe, is refused before.
    if (!OpenRegularFile(path))
        return {};
    const int id = QFontDatabase::addApplicationFont(QString::fromStdString(path));
    return id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
}

} // namespace

LGuiFont::LGuiFont(float points, FontStyle style, std::string_view family)
    : m_points(points), m_italic(style.italic), m_underline(style.underline), m_strikethrough(style.strikethrough)
{
    SetBold(style.bold);
    SetFamily(family);
}

LGuiFont LGuiFont::Create(int sizePixels, FontStyle style, std::string_view family)
{
    return {FontPixelsToPoints(sizePixels), style, family};
}

LGuiFont LGuiFont::CreateEx(int sizePixels, int weight, FontStyle style, std::string_view family)
{
    LGuiFont font = Create(sizePixels, style, family);
    if (weight != 0)
        font.m_weight = std::clamp(weight, kThinnestWeight, kHeaviestWeight);
    return font;
}

LGuiFont LGuiFont::CreateScaled(float factor, FontStyle style, std::string_view family)
{
    return {kSystemFontPoints * factor, style, family};
}

LGuiFont LGuiFont::CreateSystemRelative(int deltaPixels, FontStyle style)
{
    return CreateFromControl({}, deltaPixels, style);
}

LGuiFont LGuiFont::CreateFromWindow(const LGuiFont& controlFont, float factor, FontStyle added)
{
    LGuiFont font = controlFont;
    font.m_points *= factor;
    if (added.bold)
        font.SetBold(true);
    font.m_italic |= added.italic;
    font.m_underline |= added.underline;
    font.m_strikethrough |= added.strikethrough;
    return font;
}

LGuiFont LGuiFont::CreateFromControl(const LGuiFont& controlFont, int deltaPixels, FontStyle style)
{
    return {controlFont.m_points + FontPixelsToPoints(deltaPixels), style, controlFont.m_family};
}

bool LGuiFont::RegisterFontFile(const std::string& path)
{
    return !RegisterFamilies(path).isEmpty();
}

bool LGuiFont::LoadFromFile(const std::string& path)
{
    const QStringList families = RegisterFamilies(path);
    if (families.isEmpty())
        return false;
    SetFamily(families.front().toStdString());
    return true;
}

std::string LGuiFont::GetFamilyName() const
{
    return IsSystemFont() ? std::string(kSystemFontFamily) : m_family;
}

void LGuiFont::SetFamily(std::string_view family)
{
    if (family == kSystemFontFamily)
        m_family.clear();
    else if (!family.empty() && QFontDatabase::hasFamily(QString::fromStdString(std::string(family))))
        m_family = family;
}

void LGuiFont::SetSize(int sizePixels)
{
    m_points = FontPixelsToPoints(std::abs(sizePixels));
}

LSize LGuiFont::MeasureTextBlock(std::string_view text, int characters) const
{
    std::string line(characters < 0 ? text : text.substr(0, Utf8PrefixBytes(text, characters)));
    std::erase_if(line, [](char byte) { return byte == '\r' || byte == '\n'; });
    return TextBlock(line, *this, 0).GetSize();
}

} // namespace tolvane
