// A disc menu template: a folder with a "template.xml" and the pictures and fonts that it names.
// docs/menu-templates.md describes the file.
#pragma once

#include "authoring/model/menu_page.h"
#include "authoring/model/movie_manager.h"
#include "base/xml.h"

namespace tolvane {

inline constexpr std::string_view kTemplateFileName = "template.xml";

// The name of the working copy: the template that the user has last chosen and edited.
inline constexpr std::string_view kCurrentTemplateName = "Current";

// The most that a file of a template may hold: many times what a picture or a font for a menu takes, and little enough
// to be copied and read whole. A larger one is neither copied nor read, as if it were missing.
inline constexpr uint64_t kLargestTemplateFileBytes = uint64_t{64} << 20;

// The elements of a template.xml that are read, also in a project; nothing else of the file is kept. No more <menu>
// elements than the main menu and the menus of all titles can hold pages, no more <button> elements in one element
// than a page offers, and of those that are read by name only the first. Those past a limit are only counted, so that
// the notes on what is left out give the template's own numbers.
inline constexpr XmlChildLimit kTemplateElements[] = {
    {.name = "menu", .most = kMaxMenuPages * (LMovieManager::kMaxTitles + 1)},
    {.name = "button", .most = kMaxMenuButtons},
    {.name = "text", .most = SIZE_MAX},
    {.name = "title", .most = 1},
    {.name = "name", .most = 1},
    {.name = "description", .most = 1},
    {.name = "type", .most = 1},
    {.name = "icon", .most = 1},
    {.name = "BaseFolder", .most = 1},
    {.name = "background", .most = 1},
    {.name = "image", .most = 1},
    {.name = "label", .most = 1},
    {.name = "command", .most = 1},
    {.name = "xpos", .most = 1},
    {.name = "ypos", .most = 1},
    {.name = "width", .most = 1},
    {.name = "height", .most = 1},
};
inline constexpr XmlKeep kTemplateReading{.limits = kTemplateElements, .onlyLimited = true};

// Whether the folder holds a template, which is told without reading more of it than its outermost element.
bool IsTemplateFolder(const std::string& folder);

// A regular file of at most kLargestTemplateFileBytes.
bool IsTemplateFileSized(const std::string& path);
// Why a file is not: "cannot be found", "is not a regular file" or "is larger than ...". Empty when it is.
std::string DescribeUnsizedTemplateFile(const std::string& path);
// Why a file of a template cannot be shown as a picture: as above, or "cannot be read as a picture".
std::string DescribeUnreadablePicture(const std::string& path);

// The outcome of building or saving a template: true, or false with what stood in the way, which names the file.
// Either way it tells the user what was left out of the menu, and why.
class [[nodiscard]] TemplateOutcome {
public:
    TemplateOutcome() = default;
    static TemplateOutcome Failure(std::string problem);

    explicit operator bool() const { return !m_problem; }
    // "its background /a/b.png is larger than 64 MB"; empty on success.
    std::string GetProblem() const { return m_problem.value_or(""); }
    void SetProblem(std::string problem) { m_problem = std::move(problem); }

    // Whole sentences: "The picture /a/b.png of the menu template cannot be found, ...".
    const LStringList& GetNotes() const { return m_notes; }
    void AddNotes(const LStringList& notes) { m_notes.insert(m_notes.end(), notes.begin(), notes.end()); }

private:
    std::optional<std::string> m_problem;
    LStringList m_notes;
};

class MenuTemplate {
public:
    MenuTemplate() = default;
    explicit MenuTemplate(std::string folder) { Load(std::move(folder)); }
    // A <template> element from elsewhere, whose files lie in the folder.
    MenuTemplate(LXmlNode root, std::string folder) : m_root(std::move(root)), m_folder(std::move(folder)) {}

    // False when the file is missing, malformed or no template.
    bool Load(std::string folder);
    bool IsLoaded() const { return m_root.name == "template"; }

    // The <template> element. Everything below reads it afresh, so that it can be edited.
    LXmlNode& GetRoot() { return m_root; }
    const LXmlNode& GetRoot() const { return m_root; }
    const std::string& GetFolder() const { return m_folder; }

    std::string GetName() const { return m_root.GetChildText("name"); }
    std::string GetDescription() const { return m_root.GetChildText("description"); }
    // The number in <type>, which is -1 when there is none, and what it means for a disc.
    int GetType() const { return ParseInt(m_root.GetChildText("type", "-1")); }
    MenuType GetMenuType() const;
    // The titles on a page of the first <menu>; 0 when there is no menu. The authoring reads each menu's own count, so
    // this is the template's figure for a list of templates, which shows none today.
    int GetMaxItems() const;
    // Empty when the template has none.
    LImageBuffer LoadIcon() const;

    // Where a file that the template names is: always in its folder. A path that leads out of it, or to nothing,
    // stands for the file of that name in the folder, which is where the working copy keeps them all. A template
    // can come with a project from anyone, and would otherwise copy any file of the user's.
    std::string FindFile(std::string_view path) const;
    // The same for a background, whose path is relative to the folder only when it starts with a dot. An absolute
    // one is the user's own picture, taken from where it is when it is a picture of a size that a template may hold.
    std::string FindBackgroundFile(std::string_view path) const;
    // Why the background of that path cannot be shown: "its background /a/b.png cannot be found".
    std::string DescribeUnusableBackground(std::string_view path) const;
    // The file that it names: as NameUnusableFile names it, or the user's own picture where it is.
    std::string NameUnusableBackground(std::string_view path) const;
    // The file to name where the template's file `named`, found at `path`, cannot be used. A working copy holds
    // copies of its template's files and leaves out those that a template may not hold: the file is named where the
    // user keeps it, in the template that the copy was made from.
    std::string NameUnusableFile(std::string_view named, const std::string& path) const;

    // Adds the template's pages to the disc and makes the disc start there; the caller deletes older pages first.
    // `wide` lays Blu-ray buttons out for 16:9 whatever the settings say. False when the template is not loaded or a
    // background cannot be.
    TemplateOutcome BuildPages(LMovieManager& manager, bool wide = false) const;

    // Makes this the working copy, with copies of all the files that it names. Nothing is copied unless all of them
    // fit on the volume; a signal to end the process ends the copying.
    TemplateOutcome SaveCurrent() const;
    // Also gives the disc this template's pages and menu type.
    TemplateOutcome SaveCurrent(LMovieManager& manager) const;

private:
    bool IsInFolder(const std::string& path) const;
    LStringList ListFiles() const;

    LXmlNode m_root;
    std::string m_folder;
};

// Of a <background> element.
BackgroundMode ReadBackgroundMode(const LXmlNode& background);
void WriteBackgroundMode(LXmlNode& background, BackgroundMode mode);

// The pages of a disc, counted from 0: the root's, then those of each title. Null past the end.
DvdMenuPgc* GetMenuPageByIndex(LMovieManager& manager, int index);
int CountMenuPages(LMovieManager& manager);

} // namespace tolvane
