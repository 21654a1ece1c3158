/*
 * One folder, templates/.current in the shared data, holds the working copy of the menu template.
 * Writing a project embeds the template.xml found there. Reading one empties the folder, fills it
 * from an installed template, and puts the project's own XML over the copied one.
 */
#include "app/compilation/project_menu.h"

#include "app/compilation/compilation.h"
#include "base/file.h"
#include "base/folders.h"
#include "base/path.h"

namespace tolvane {
namespace {

constexpr std::string_view kTemplateFile = "template.xml";

std::string GetCurrentFolder()
{
    return GetSharedDataPath("templates/.current");
}

// A project may come from anyone, so the folder that it names counts only as the name of one of our own templates.
std::optional<std::string> FindTemplateFolder(std::string_view recorded)
{
    // Only the last part of the recorded path counts: "/old/place/Blue" is looked up as "Blue".
    const std::string name = GetFileName(ResolveRelativePath("/", recorded));
    // Refusing a leading dot also rules out .current, which is the target of the copy.
    if (!IsPlainFileName(name) || name.starts_with('.'))
        return std::nullopt;
    // The shared data is searched first, so a template there hides one of the same name in the
    // resources.
    for (const std::string& templates :
         {GetSharedDataPath("templates"), PathCombine(GetResourcesFolder(), "templates")}) {
        if (const std::string folder = PathCombine(templates, name); IsRegularFile(PathCombine(folder, kTemplateFile)))
            return folder;
    }
    return std::nullopt;
}

void CopyCustomBackground(const LXmlNode& menuTemplate)
{
    const LXmlNode* menu = menuTemplate.FindChild("menu");
    const LXmlNode* background = menu ? menu->FindChild("background") : nullptr;
    const std::string path = background ? background->GetAttribute("file") : "";
    if (path.starts_with('/') && IsRegularFile(path))
        CopyFileReplacing(path, PathCombine(GetCurrentFolder(), GetFileName(path)));
}

} // namespace

void ResetCurrentMenuTemplate()
{
    DeleteFolderTree(GetCurrentFolder());
    CreateFolderRecursive(GetCurrentFolder());
}

void WriteProjectMenu(LXmlNode& project)
{
    // Without a readable template the project gets no MenuTemplate element, which ReadProjectMenu
    // takes as no menu chosen.
    if (XmlParseResult current = ParseXmlFile(PathCombine(GetCurrentFolder(), kTemplateFile)); current.root)
        project.AddChild("MenuTemplate").children.push_back(std::move(*current.root));
}

int ReadProjectMenu(const LXmlNode& project, Messages& messages)
{
    ResetCurrentMenuTemplate();
    const LXmlNode* holder = project.FindChild("MenuTemplate");
    const LXmlNode* menuTemplate = holder ? holder->FindChild("template") : nullptr;
    // A project that carries no menu is no error, but the working folder has been emptied by now.
    if (!menuTemplate || !menuTemplate->FindChild("BaseFolder"))
        return Compilation::kNoMenuChosen;

    const std::optional<std::string> folder = FindTemplateFolder(menuTemplate->GetChildText("BaseFolder"));
    if (folder && CopyFolderTree(*folder, GetCurrentFolder())) {
        CopyCustomBackground(*menuTemplate);
        // This has to follow the folder copy, which brings a template.xml of its own that would
        // otherwise replace the project's.
        if (WriteWholeFile(PathCombine(GetCurrentFolder(), kTemplateFile), menuTemplate->Write()))
            return ParseInt(menuTemplate->GetChildText("type", IntToString(Compilation::kNoMenuChosen)));
    }
    // Reached when no folder matches, and also when the copying or the writing fails.
    messages.ShowError("Please choose a different menu template.", "Template Doesn't Exist");
    return Compilation::kNoMenuChosen;
}

} // namespace tolvane
