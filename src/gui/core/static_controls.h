// The controls that only show something: labels, hyperlinks, group boxes, separators and pictures.
#pragma once

#include "gui/core/button_controls.h"
#include "gui/core/text_alignment.h"
#include "gui/paint/color.h"
#include "gui/paint/gui_image.h"

#include <string>
#include <string_view>

namespace tolvane {

struct LStaticTextFlags {
    // Without an ellipsis, a text wider than its label wraps.
    enum class Ellipsis { None = 0, Middle = 1, End = 2 };

    Ellipsis ellipsis = Ellipsis::None;
    LTextAlignment alignment = LTextAlignment::Left;
};

class LStaticControls : public LButtonControls {
public:
    // Texts are always shown as they stand: nothing in them is read as markup.
    void AddStaticText(int id, std::string_view text) { AddStaticTextAligned(id, text, {}); }
    void AddStaticTextEmpty(int id) { AddStaticText(id, ""); }
    void AddStaticTextAligned(int id, std::string_view text, const LStaticTextFlags& flags);
    void AddStaticTextEmptyAligned(int id, const LStaticTextFlags& flags) { AddStaticTextAligned(id, "", flags); }
    void AddStaticTextAt(int id, std::string_view text, const LStaticTextFlags& flags, int x, int y, int width,
                         int height);
    void SetStaticText(int id, std::string_view text);
    std::string GetStaticText(int id) const; // also of a hyperlink or a button
    void SetStaticTextAlignment(int id, LTextAlignment alignment);
    void SetStaticTextColor(int id, LGuiColor color);
    // The label is filled with the brush's colour, unless that is fully transparent.
    void SetStaticTextHighlight(int id, LGuiBrush background);
    void SetStaticTextColors(int id, LGuiColor color, LGuiBrush background);

    // A click opens the link's URL in the browser. Without a URL it sends the link's id as a command.
    void AddHyperlink(int id, std::string_view text);
    void AddHyperlinkURL(int id, std::string_view text, std::string_view url, int x, int y, int width, int height);
    void AddHyperlinkURLAt(int id, std::string_view text, std::string_view url, int x, int y, int width);
    void AddHyperlinkAligned(int id, std::string_view text, std::string_view url, LTextAlignment alignment, int x,
                             int y, int width, int height);
    void AddHyperlinkAlignedAt(int id, std::string_view text, std::string_view url, LTextAlignment alignment, int x,
                               int y, int width);
    void SetHyperlinkURL(int id, std::string_view url);
    void ClearHyperlinkURL(int id) { SetHyperlinkURL(id, ""); }

    // Lies beneath all other controls, and begins a new radio group.
    void AddGroupBox(int id, std::string_view title, int x, int y, int width, int height);

    void AddSeparator(int id, int x, int y, int width);
    void AddSeparatorDefault(int id);

    // The picture is scaled to fit, keeping its proportions. A control without width or height takes the picture's
    // size.
    void AddImageControl(int id, ImageId image, int x, int y, int width, int height);
    void AddImageControlAt(int id, int x, int y, int width, int height)
    {
        AddImageControl(id, ImageId::None, x, y, width, height);
    }
    void AddImageControlDefault(int id);
    void SetImageControlImage(int id, const LGuiImage& image);
    void SetImageControlResource(int id, ImageId image);
};

} // namespace tolvane
