#include "authoring/menus/menu_template.h"

#include "authoring/menus/page_builder.h"
#include "authoring/menus/template_store.h"
#include "base/descriptor.h"
#include "base/file.h"
#include "base/file_system.h"
#include "base/interruption.h"
#include "base/path.h"
#include "image/codecs/image_file.h"

#include <set>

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

std::string DescribeUnsizedTemplateFile(const std::string& path)
{
    const std::optional<FileInfo> info = GetFileInfo(path);
    if (!info)
        return errno == ENOENT || errno == ENOTDIR ? "cannot be found" : "cannot be read: " + SystemErrorText(errno);
    if (info->kind != FileInfo::Kind::Regular)
        return "is not a regular file";
    if (info->size > kLargestTemplateFileBytes)
        return FormatString("is larger than %s, the most that a file of a template may hold",
                            DescribeByteCount(kLargestTemplateFileBytes));
    return {};
}

std::string DescribeUnreadablePicture(const std::string& path)
{
    if (std::string unsized = DescribeUnsizedTemplateFile(path); !unsized.empty())
        return unsized;
    return IsImageFile(path) ? "cannot be read as a picture" : "is not a picture of the type that its name gives";
}

namespace {

TemplateOutcome NoTemplateIn(const std::string& folder)
{
    return TemplateOutcome::Failure(
        FormatString("%s is missing or is no template", EscapeName(PathCombine(folder, kTemplateFileName))));
}

} // namespace

bool IsTemplateFileSized(const std::string& path)
{
    const std::optional<FileInfo> info = GetFileInfo(path);
    return info && info->kind == FileInfo::Kind::Regular && info->size <= kLargestTemplateFileBytes;
}

TemplateOutcome TemplateOutcome::Failure(std::string problem)
{
    TemplateOutcome outcome;
    outcome.m_problem = std::move(problem);
    return outcome;
}

bool IsTemplateFolder(const std::string& folder)
{
    const std::optional<LXmlNode> root =
        LoadXmlFile(PathCombine(folder, kTemplateFileName), {.onlyLimited = true}).root;
    return root && root->name == "template";
}

bool MenuTemplate::Load(std::string folder)
{
    m_folder = std::move(folder);
    m_root = LoadXmlFile(PathCombine(m_folder, kTemplateFileName), kTemplateReading).root.value_or(LXmlNode{});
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
    if (const std::string file = FindFile(m_root.GetChildText("icon"));
        m_root.FindChild("icon") && IsTemplateFileSized(file))
        LoadImageFile(icon, file);
    return icon;
}

std::string MenuTemplate::FindFile(std::string_view path) const
{
    const std::string resolved = ResolveRelativePath(m_folder, path);
    return IsInFolder(resolved) ? resolved : PathCombine(m_folder, GetFileName(resolved));
}

namespace {

// How a background is named inside the template's folder.
std::string InTemplateFolder(std::string_view path)
{
    return path.starts_with('.') ? std::string(path) : GetFileName(path);
}

} // namespace

std::string MenuTemplate::FindBackgroundFile(std::string_view path) const
{
    // Mostly the header tells a picture: decoding one only to learn that can take long.
    if (path.starts_with('/') && IsTemplateFileSized(std::string(path)) && IsImageFile(std::string(path)))
        return std::string(path);
    return FindFile(InTemplateFolder(path));
}

std::string MenuTemplate::NameUnusableBackground(std::string_view path) const
{
    // The user's own picture is named where it is, not where it was looked for instead.
    const bool isUsers = path.starts_with('/') && FileExists(std::string(path));
    return isUsers ? std::string(path) : NameUnusableFile(InTemplateFolder(path), FindBackgroundFile(path));
}

std::string MenuTemplate::DescribeUnusableBackground(std::string_view path) const
{
    const std::string named = NameUnusableBackground(path);
    return FormatString("its background %s %s", EscapeName(named), DescribeUnreadablePicture(named));
}

std::string MenuTemplate::NameUnusableFile(std::string_view named, const std::string& path) const
{
    const std::string base = m_root.GetChildText("BaseFolder");
    if (base.empty())
        return path;
    const std::string original = MenuTemplate(LXmlNode{}, base).FindFile(named);
    if (GetFileInfo(path))
        return GetFileInfo(original) ? original : path; // a copy of the user's file
    return IsTemplateFileSized(original) ? path : original;
}

bool MenuTemplate::IsInFolder(const std::string& path) const
{
    const std::string folder = GetRealPath(m_folder);
    const std::string real = GetRealPath(path);
    return !folder.empty() && real.starts_with(folder + '/') && IsRegularFile(real);
}

TemplateOutcome MenuTemplate::BuildPages(LMovieManager& manager, bool wide) const
{
    if (!IsLoaded())
        return NoTemplateIn(m_folder);
    return BuildMenuPages(*this, manager, wide);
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

    // Each once, however many items name it.
    std::set<std::string> seen;
    std::erase_if(files,
                  [&](const std::string& file) { return !seen.insert(file).second || !IsTemplateFileSized(file); });
    return files;
}

TemplateOutcome MenuTemplate::SaveCurrent() const
{
    const std::string current = GetCurrentTemplateFolder();
    // Of the system's error that has just come.
    const auto failure = [](std::string_view format, const std::string& file) {
        return TemplateOutcome::Failure(FormatString(format, EscapeName(file)) + ": " + SystemErrorText(errno));
    };
    if (!IsLoaded())
        return NoTemplateIn(m_folder);
    if (!CreateFolderRecursive(current))
        return failure("the folder %s cannot be made", current);

    // By name alone, so that no path in a template decides where anything is written.
    std::vector<std::pair<std::string, std::string>> copies;
    uint64_t bytes = 0;
    for (const std::string& file : ListFiles()) {
        if (std::string copy = PathCombine(current, GetFileName(file)); !IsSameFile(file, copy)) {
            bytes += GetFileSize(file).value_or(0);
            copies.emplace_back(file, std::move(copy));
        }
    }
    // A copy takes the place of its older self only when it is whole, so both take room meanwhile.
    if (const uint64_t free = GetFreeSpace(current).value_or(0); bytes > free)
        return TemplateOutcome::Failure(FormatString("its files take %s, and %s has only %s free",
                                                     DescribeByteCount(bytes), EscapeName(current),
                                                     DescribeByteCount(free)));
    for (const auto& [file, copy] : copies) {
        if (const int signal = GetJobInterruption())
            return TemplateOutcome::Failure(DescribeInterruption(signal));
        if (!CopyFileReplacing(file, copy))
            return failure("%s cannot be copied", file);
    }

    // The template as it is, but for its name and where it came from; a copy of it would take as much memory again.
    const LXmlNode* own = m_root.FindChild("name");
    std::vector<LXmlNode> replacements{own ? *own : LXmlNode{.name = "name"}};
    replacements[0].text = XmlString(kCurrentTemplateName);
    if (!m_root.FindChild("BaseFolder"))
        replacements.push_back({.name = "BaseFolder", .text = m_folder});
    // Without indenting, as a project is written: laid out, a template of many small elements would take more than
    // a template may hold, and could not be read back.
    if (const std::string path = PathCombine(current, kTemplateFileName);
        !WriteXmlFile(path, m_root, kXmlDeclaration, -1, replacements))
        return failure("%s cannot be written", path);
    return {};
}

TemplateOutcome MenuTemplate::SaveCurrent(LMovieManager& manager) const
{
    manager.DeleteMenuPages();
    if (TemplateOutcome built = BuildPages(manager); !built)
        return built;
    if (TemplateOutcome saved = SaveCurrent(); !saved)
        return saved;
    manager.menuType = GetMenuType();
    return {};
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
