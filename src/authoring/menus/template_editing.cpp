/*
 * Edits a template's XML in memory and, for captions, also the menu pages already built from it,
 * so that a change can show without building them again. Captions have no names in the XML: each
 * is known by its position among the <text> elements of its menu, and the built pages keep that
 * order. Nothing here writes to disk.
 */
#include "authoring/menus/template_editing.h"

namespace tolvane {
namespace {

// Node is LXmlNode, const or not.
template <typename Node>
Node* FindLabel(Node* menu, MenuCaption caption)
{
    if (!menu)
        return nullptr;
    int index = 0;
    for (Node& child : menu->children) {
        // The index advances only on <text> elements, as && skips the rest. For a caption of value
        // 1, the children text, button, text give the third child. If that one has no <label>, the
        // result is null and no later text is tried.
        if (child.name == "text" && index++ == int(caption))
            return child.FindChild("label");
    }
    return nullptr;
}

void ForEachMenu(MenuTemplate& source, const std::function<void(LXmlNode&)>& change)
{
    for (LXmlNode& child : source.GetRoot().children) {
        if (child.name == "menu")
            change(child);
    }
}

} // namespace

// Reads the first menu only. Nothing means that it has no such label, while an empty string is a
// label without words.
std::optional<std::string> GetMenuCaption(const MenuTemplate& source, MenuCaption caption)
{
    const LXmlNode* label = FindLabel(source.GetRoot().FindChild("menu"), caption);
    return label ? std::optional<std::string>(label->GetText()) : std::nullopt;
}

void SetMenuCaptionPlacement(MenuTemplate& source, TextPlacement placement)
{
    const char* word = placement == TextPlacement::Left ? "left" : placement == TextPlacement::Right ? "right" : "top";
    for (const MenuCaption caption : {MenuCaption::Title, MenuCaption::Subtitle}) {
        if (LXmlNode* label = FindLabel(source.GetRoot().FindChild("menu"), caption))
            label->SetAttribute("align", word);
    }
}

void SetMenuCaption(MenuTemplate& source, MenuCaption caption, std::string_view text)
{
    ForEachMenu(source, [&](LXmlNode& menu) {
        if (LXmlNode* label = FindLabel(&menu, caption))
            label->text = XmlString(text);
    });
}

void SetMenuBackgroundFile(MenuTemplate& source, std::string_view path)
{
    ForEachMenu(source, [&](LXmlNode& menu) {
        LXmlNode* background = menu.FindChild("background");
        (background ? *background : menu.AddChild("background")).SetAttribute("file", path);
    });
}

// A menu without a <background> is passed over: adding one that names no file would make
// BuildMenuPages fail.
void SetMenuBackgroundMode(MenuTemplate& source, BackgroundMode mode)
{
    ForEachMenu(source, [&](LXmlNode& menu) {
        if (LXmlNode* background = menu.FindChild("background"))
            WriteBackgroundMode(*background, mode);
    });
}

void SetMenuCaption(LMovieManager& manager, MenuCaption caption, std::string_view text)
{
    const auto index = size_t(caption);
    for (int number = 0; DvdMenuPgc* page = GetMenuPageByIndex(manager, number); ++number) {
        if (index < page->titleItems.size()) {
            // One index serves both lists because MenuBuilder adds a page's captions to both in
            // step, before the texts of the title rows.
            page->titleItems[index].SetText(text);
            page->textItems[index].SetText(text);
        }
    }
}

std::string FitMenuCaption(const DvdMenuPgc& page, MenuCaption caption, std::string_view text)
{
    if (size_t(caption) >= page.titleItems.size())
        return std::string(text);
    const DvdMenuItem& item = page.titleItems[size_t(caption)];
    text = CutUtf8(text);
    // Each pass allows one byte less than the text has, so the loop ends at the latest with an
    // empty text. A text exactly as wide as the item fits.
    while (!text.empty() && item.font.MeasureTextBlock(text).width > item.width)
        text = CutUtf8(text, text.size() - 1);
    return std::string(text);
}

} // namespace tolvane
