// Turns the <text> and <button> elements of a template into menu items, scaled from its 640 x 480 to a disc's canvas.
#pragma once

#include "authoring/menus/menu_template.h"

namespace tolvane {

// "RRGGBB", with or without "0x". Missing digits are zeros.
LGuiColor ParseTemplateColor(std::string_view text);

class MenuItemReader {
public:
    // Whether an item stands at its <ypos>, or at the running y whatever that says.
    enum class Position { Own, Running };

    // Texts are always scaled as for a wide canvas, buttons only when `wideButtons`.
    MenuItemReader(const MenuTemplate& source, int canvasWidth, bool wideButtons)
        : m_source(source), m_canvasWidth(canvasWidth), m_wideButtons(wideButtons)
    {}

    DvdMenuItem ReadTextItem(const LXmlNode& element, std::string_view defaultText);

    // Stacks the parent's buttons at the running y. When they are the `first` of their kind on the page, the leading
    // one stands at its own position and is selected. `title` is what they play unless they say otherwise.
    void ReadButtons(const LXmlNode& parent, DvdMenuPgc& page, int title, std::string_view defaultText, bool first);

    // That of the last label read, or black.
    LGuiColor GetLastColor() const { return m_lastColor; }

    int runningY = 0; // the next free line of the page, in canvas pixels

private:
    void ReadItem(const LXmlNode& element, DvdMenuItem& item, std::string_view defaultText, bool wide,
                  Position position);
    void ReadLabel(const LXmlNode& label, DvdMenuItem& item, std::string_view defaultText);
    void ReadGeometry(const LXmlNode& element, DvdMenuItem& item, bool wide, Position position) const;
    const LImageBuffer& GetImage(const std::string& file);

    const MenuTemplate& m_source;
    int m_canvasWidth;
    bool m_wideButtons;
    LGuiColor m_lastColor = kBlack;
    std::map<std::string, LImageBuffer> m_images; // every row of a title list shows the same ones
};

} // namespace tolvane
