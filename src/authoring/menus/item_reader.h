// Turns the <text> and <button> elements of a template into menu items, scaled from its 640 x 480 to a disc's canvas.
#pragma once

#include "authoring/menus/menu_template.h"

#include <map>
#include <memory>
#include <set>
#include <tuple>

namespace tolvane {

// "RRGGBB", with or without "0x". Missing digits are zeros.
LGuiColor ParseTemplateColor(std::string_view text);

// The pictures and fonts that the items of one build of a template show, each read once however many items show it,
// and what was said of those that cannot be shown.
class TemplateFiles {
public:
    explicit TemplateFiles(const MenuTemplate& source) : m_source(source) {}

    // At no more than the size that it is drawn at. Null, and said once, when the file cannot be shown.
    std::shared_ptr<const LImageBuffer> GetPicture(std::string_view file, LSize drawn);
    // Of the path that the template names.
    std::shared_ptr<const MenuBackground> GetBackground(std::string_view file);
    // The font of a <label>; its file is registered once, and said once when it gives no font.
    LGuiFont GetFont(const LXmlNode& label);
    // The icon is shown beside the template, not on the disc, but it is one of the files that the template names.
    void CheckIcon();

    // Says it unless as much has been said already: a template can name thousands of files that it cannot use.
    void Note(std::string note);
    // A file without which no menu is made, such as a picture too large to hold. The first one is kept.
    void Fail(std::string problem);
    const std::optional<std::string>& GetProblem() const { return m_problem; }
    // Ends the notes with the count of those that went unsaid.
    LStringList TakeNotes();

private:
    using FontKey = std::tuple<std::string, std::string, int, bool, bool, bool>;
    using PictureKey = std::tuple<std::string, int, int>; // the name in the template, and the size drawn at

    const MenuTemplate& m_source;
    std::map<PictureKey, std::shared_ptr<const LImageBuffer>> m_pictures;
    std::set<std::string> m_unusablePictures; // said already
    std::map<std::string, std::shared_ptr<const MenuBackground>> m_backgrounds;
    std::map<std::string, bool> m_fontFiles; // whether each gives a font
    std::map<FontKey, LGuiFont> m_fonts;
    LStringList m_notes;
    int m_unsaid = 0;
    std::optional<std::string> m_problem;
};

class MenuItemReader {
public:
    // Whether an item stands at its <ypos>, or at the running y whatever that says.
    enum class Position { Own, Running };

    // Texts are always scaled as for a wide canvas, buttons only when `wideButtons`.
    MenuItemReader(TemplateFiles& files, int canvasWidth, bool wideButtons)
        : m_files(files), m_canvasWidth(canvasWidth), m_wideButtons(wideButtons)
    {}

    DvdMenuItem ReadTextItem(const LXmlNode& element, std::string_view defaultText);

    // Stacks the parent's buttons at the running y. When they are the `first` of their kind on the page, the leading
    // one stands at its own position and is selected. `title` is what they play unless they say otherwise. Those
    // beyond the `most` that the page may hold are not read; returns how many were left out.
    size_t ReadButtons(const LXmlNode& parent, DvdMenuPgc& page, int title, std::string_view defaultText, bool first,
                       size_t most = kMaxMenuButtons);

    // That of the last label read, or black.
    LGuiColor GetLastColor() const { return m_lastColor; }

    int runningY = 0; // the next free line of the page, in canvas pixels

private:
    void ReadItem(const LXmlNode& element, DvdMenuItem& item, std::string_view defaultText, bool wide,
                  Position position);
    void ReadLabel(const LXmlNode& label, DvdMenuItem& item, std::string_view defaultText);
    void ReadGeometry(const LXmlNode& element, DvdMenuItem& item, bool wide, Position position) const;

    TemplateFiles& m_files;
    int m_canvasWidth;
    bool m_wideButtons;
    LGuiColor m_lastColor = kBlack;
};

} // namespace tolvane
