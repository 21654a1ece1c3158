#include "authoring/menus/menu_template.h"

#include "authoring/menus/page_builder.h"
#include "authoring/menus/template_store.h"
#include "base/file.h"
#include "base/file_system.h"
#include "base/path.h"
#include "image/codecs/image_file.h"

namespace tolvane {
namespace {

// In the order of BackgroundMode.
constexpr std::string_view kBackgroundModeWords[] = {"none", "crop", "letterbox", "stretch"};

// Appends the values that an attribute has on the elements of that name, at any depth.
void CollectAttribute(const LXmlNode& parent, std::string_view element, std::string_view attribute, LStringList& values)
{
    for (const LXmlNode& child : parent.children) {
        if (child.name == element && child.HasAttribute(attribute))
            values.push_back(child.GetAttribute(attribute));
        CollectAttribute(child, element, attribute, values);
    }
}

void SetChildText(LXmlNode& parent, std::string_view name, std::string_view text)
{
    LXmlNode* child = parent.FindChild(name);
    (child ? *child : parent.AddChild(name)).text = text;
}

std::vector<DvdMenuPgc*> ListMenuPages(LMovieManager& manager)
{
    std::vector<DvdMenuPgc*> pages;
    const auto append = [&](const DvdTitlePgc& holder) {
        for (const auto& page : holder.menuPages)
            pages.push_back(page.get());
    };
    append(manager.GetMenuTitleSet());
    for (const auto& title : manager.GetTitles())
        append(*title);
    return pages;
}

} // namespace

bool MenuTemplate::Load(std::string folder)
{
    m_folder = std::move(folder);
    m_root = LoadXmlFile(PathCombine(m_folder, kTemplateFileName)).root.value_or(LXmlNode{});
    return IsLoaded();
}

MenuType MenuTemplate::GetMenuType() const
{
    const auto type = MenuType(GetType());
    return type == MenuType::PlayPage || type == MenuType::TitleList ? type : MenuType::None;
}

int MenuTemplate::GetMaxItems() const
{
    const LXmlNode* menu = m_root.FindChild("menu");
    if (!menu)
        return 0;
    return GetMenuType() == MenuType::PlayPage ? LMovieManager::kMaxTitles : ReadTitlesPerPage(*menu);
}

LImageBuffer MenuTemplate::LoadIcon() const
{
    LImageBuffer icon;
    if (m_root.FindChild("icon"))
        LoadImageFile(icon, FindFile(m_root.GetChildText("icon")));
    return icon;
}

std::string MenuTemplate::FindFile(std::string_view path) const
{
    const std::string resolved = ResolveRelativePath(m_folder, path);
    return IsInFolder(resolved) ? resolved : PathCombine(m_folder, GetFileName(resolved));
}

std::string MenuTemplate::FindBackgroundFile(std::string_view path) const
{
    // Mostly the header tells a picture: decoding one only to learn that can take long.
    if (path.starts_with('/') && IsRegularFile(std::string(path)) && IsImageFile(std::string(path)))
        return std::string(path);
    return FindFile(path.starts_with('.') ? path : GetFileName(path));
}

bool MenuTemplate::IsInFolder(const std::string& path) const
{
    const std::string folder = GetRealPath(m_folder);
    const std::string real = GetRealPath(path);
    return !folder.empty() && real.starts_with(folder + '/') && IsRegularFile(real);
}

bool MenuTemplate::BuildPages(LMovieManager& manager, bool wide) const
{
    return IsLoaded() && BuildMenuPages(*this, manager, wide);
}

// Backgrounds come first: one of the user's is still found at its own path when a later file takes its name.
LStringList MenuTemplate::ListFiles() const
{
    LStringList files;
    CollectAttribute(m_root, "background", "file", files);
    for (std::string& background : files)
        background = FindBackgroundFile(background);

    LStringList others{m_root.GetChildText("icon")};
    CollectAttribute(m_root, "image", "file", others);
    CollectAttribute(m_root, "label", "fontfile", others);
    for (const std::string& other : others)
        files.push_back(FindFile(other));

    std::erase_if(files, [](const std::string& file) { return !IsRegularFile(file); });
    return files;
}

bool MenuTemplate::SaveCurrent() const
{
    const std::string current = GetCurrentTemplateFolder();
    if (!IsLoaded() || !CreateFolderRecursive(current))
        return false;

    // By name alone, so that no path in a template decides where anything is written.
    for (const std::string& file : ListFiles()) {
        const std::string copy = PathCombine(current, GetFileName(file));
        if (!IsSameFile(file, copy) && !CopyFileReplacing(file, copy))
            return false;
    }

    LXmlNode saved = m_root;
    SetChildText(saved, "name", kCurrentTemplateName);
    if (!saved.FindChild("BaseFolder"))
        saved.AddChild("BaseFolder", m_folder);
    return WriteWholeFile(PathCombine(current, kTemplateFileName), saved.WriteDocument());
}

bool MenuTemplate::SaveCurrent(LMovieManager& manager) const
{
    manager.DeleteMenuPages();
    if (!BuildPages(manager) || !SaveCurrent())
        return false;
    manager.menuType = GetMenuType();
    return true;
}

BackgroundMode ReadBackgroundMode(const LXmlNode& background)
{
    const std::string word = background.GetAttribute("aspectratiomode", "stretch");
    for (size_t mode = 0; mode < std::size(kBackgroundModeWords); ++mode) {
        if (EqualsNoCase(word, kBackgroundModeWords[mode]))
            return BackgroundMode(mode);
    }
    return BackgroundMode::None;
}

void WriteBackgroundMode(LXmlNode& background, BackgroundMode mode)
{
    background.SetAttribute("aspectratiomode", kBackgroundModeWords[size_t(mode)]);
}

DvdMenuPgc* GetMenuPageByIndex(LMovieManager& manager, int index)
{
    const std::vector<DvdMenuPgc*> pages = ListMenuPages(manager);
    return size_t(index) < pages.size() ? pages[size_t(index)] : nullptr;
}

int CountMenuPages(LMovieManager& manager)
{
    return int(ListMenuPages(manager).size());
}

} // namespace tolvane
