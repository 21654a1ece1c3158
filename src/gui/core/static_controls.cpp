/*
 * Creates labels, links, group boxes, separators and images as native views and changes them later
 * by id. The shorter methods for text and links fill in a default place, height, alignment or
 * address and end in AddStaticTextAt and AddHyperlinkAligned. The setters look the control up anew
 * by id and type, keep nothing here, and do nothing when the lookup fails.
 */
#include "gui/core/static_controls.h"

#include "gui/widgets/label.h"
#include "gui/widgets/passive_views.h"
#include "gui/widgets/qt_paint.h"

namespace tolvane {

void LStaticControls::AddStaticTextAligned(int id, std::string_view text, const LStaticTextFlags& flags)
{
    // One character by one line is only a nominal size, since the control has no place yet.
    AddStaticTextAt(id, text, flags, kUnplacedRect.x, kUnplacedRect.y, kCharWidth, kLineHeight);
}

void LStaticControls::AddStaticTextAt(int id, std::string_view text, const LStaticTextFlags& flags, int x, int y,
                                      int width, int height)
{
    auto* label = AddControl<LNativeTextStatic>(*this, id, {x, y, width, height}, ToQt(text));
    if (!label)
        return;
    label->setAlignment(ToQt(flags.alignment));
    // Anything but None or Middle cuts the end of the text; with None the label's elision is left
    // as it was created.
    if (flags.ellipsis != LStaticTextFlags::Ellipsis::None)
        label->SetElision(flags.ellipsis == LStaticTextFlags::Ellipsis::Middle ? Qt::ElideMiddle : Qt::ElideRight);
}

void LStaticControls::SetStaticText(int id, std::string_view text)
{
    if (auto* label = FindControl<LNativeTextStatic>(*this, id))
        label->setText(ToQt(text));
}

std::string LStaticControls::GetStaticText(int id) const
{
    // Asks for the general NativeControl and not for a label, so the titles of other kinds of
    // control can be read too. A failed lookup gives an empty string.
    const auto* control = FindControl<NativeControl>(*this, id);
    return control ? FromQt(control->Title()) : std::string();
}

void LStaticControls::SetStaticTextAlignment(int id, LTextAlignment alignment)
{
    if (auto* label = FindControl<LNativeTextStatic>(*this, id))
        label->setAlignment(ToQt(alignment));
}

void LStaticControls::SetStaticTextColor(int id, LGuiColor color)
{
    if (auto* label = FindControl<LNativeTextStatic>(*this, id))
        label->SetTextColor(ToQColor(color));
}

void LStaticControls::SetStaticTextHighlight(int id, LGuiBrush background)
{
    // Alpha is only a switch here: 1 and 255 pass on the same colour, and 0 passes an invalid
    // QColor in its place.
    if (auto* label = FindControl<LNativeTextStatic>(*this, id))
        label->SetBackground(background.alpha > 0 ? ToQColor(background.color) : QColor());
}

void LStaticControls::SetStaticTextColors(int id, LGuiColor color, LGuiBrush background)
{
    SetStaticTextColor(id, color);
    SetStaticTextHighlight(id, background);
}

void LStaticControls::AddHyperlink(int id, std::string_view text)
{
    // The address can follow through SetHyperlinkURL.
    AddHyperlinkURLAt(id, text, "", kUnplacedRect.x, kUnplacedRect.y, kCharWidth);
}

void LStaticControls::AddHyperlinkURL(int id, std::string_view text, std::string_view url, int x, int y, int width,
                                      int height)
{
    AddHyperlinkAligned(id, text, url, LTextAlignment::Left, x, y, width, height);
}

void LStaticControls::AddHyperlinkURLAt(int id, std::string_view text, std::string_view url, int x, int y, int width)
{
    AddHyperlinkURL(id, text, url, x, y, width, kLineHeight);
}

void LStaticControls::AddHyperlinkAligned(int id, std::string_view text, std::string_view url, LTextAlignment alignment,
                                          int x, int y, int width, int height)
{
    if (auto* link = AddControl<LNativeHyperLink>(*this, id, {x, y, width, height}, ToQt(text))) {
        link->setAlignment(ToQt(alignment));
        link->SetUrl(url);
    }
}

void LStaticControls::AddHyperlinkAlignedAt(int id, std::string_view text, std::string_view url,
                                            LTextAlignment alignment, int x, int y, int width)
{
    AddHyperlinkAligned(id, text, url, alignment, x, y, width, kLineHeight);
}

void LStaticControls::SetHyperlinkURL(int id, std::string_view url)
{
    if (auto* link = FindControl<LNativeHyperLink>(*this, id))
        link->SetUrl(url);
}

void LStaticControls::AddGroupBox(int id, std::string_view title, int x, int y, int width, int height)
{
    // Lowered beneath its siblings, so that it does not cover controls inside it that were added
    // earlier.
    if (auto* box = AddControl<LNativeGroup>(*this, id, {x, y, width, height}, ToQt(title)))
        box->lower();
    // Outside the condition, so it runs even when no box was created.
    BeginRadioGroup();
}

void LStaticControls::AddSeparator(int id, int x, int y, int width)
{
    AddControl<LNativeSeparator>(*this, id, {x, y, width, 1});
}

void LStaticControls::AddSeparatorDefault(int id)
{
    AddControl<LNativeSeparator>(*this, id, kUnplacedRect);
}

void LStaticControls::AddImageControl(int id, ImageId image, int x, int y, int width, int height)
{
    if (auto* control = AddControl<LNativeImageControl>(*this, id, {x, y, width, height}))
        control->SetImage(LGuiImage(image));
}

void LStaticControls::AddImageControlDefault(int id)
{
    // Gets no image here; SetImageControlImage or SetImageControlResource can supply one later.
    AddControl<LNativeImageControl>(*this, id, kUnplacedRect);
}

void LStaticControls::SetImageControlImage(int id, const LGuiImage& image)
{
    if (auto* control = FindControl<LNativeImageControl>(*this, id))
        control->SetImage(image);
}

void LStaticControls::SetImageControlResource(int id, ImageId image)
{
    SetImageControlImage(id, LGuiImage(image));
}

} // namespace tolvane
