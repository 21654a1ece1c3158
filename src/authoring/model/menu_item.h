// A button or a label of a menu page.
#pragma once

#include "authoring/model/menu_command.h"
#include "gui/paint/color.h"
#include "gui/paint/font.h"
#include "image/buffer/image_buffer.h"

#include <memory>
#include <string>

namespace tolvane {

class LPaintContext;

// Where the text stands in the item's box. Top and Bottom are centred horizontally; Left and Right start at the top.
enum class TextPlacement { Top = 0, Centre = 1, Bottom = 2, Left = 3, Right = 4 };

enum class MenuLinkKind { None = 0, NextPage = 1, PreviousPage = 2 };

class DvdMenuItem {
public:
    static constexpr int kDefaultFontSize = 32;

    const std::string& GetText() const { return m_text; }
    void SetText(std::string_view text);

    // The text as it is shown: shortened and ended with "..." when it is wider than the box.
    std::string FitText() const;

    LRectangle GetBox() const { return LRectangle::FromSize(x, y, width, height); }

    // The image, stretched over the box, and on it the text with its shadow.
    void Draw(LPaintContext& context) const;

    // In pixels of the page's canvas.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    std::shared_ptr<const LImageBuffer> image; // may be null; the buttons of one template share their pictures
    TextPlacement placement = TextPlacement::Centre;
    LGuiColor color = kWhite;
    LGuiFont font = LGuiFont::Create(kDefaultFontSize);

    bool selected = false; // highlighted when the page opens
    MenuCommand target;
    MenuLinkKind linkKind = MenuLinkKind::None;

private:
    std::string m_text;
};

} // namespace tolvane
