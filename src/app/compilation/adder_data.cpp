/*
 * Puts one file or folder into the tree of a data disc. Two checks run before the node is made,
 * one on size and one on what a VIDEO_TS folder takes, and either may ask the user. Only Added
 * lets the item go on; any other result goes straight back to the caller. The size question may
 * change the type of the whole compilation, which later items are then checked against.
 */
#include "app/app_settings.h"
#include "app/compilation/adder.h"
#include "base/path.h"

namespace tolvane {

AddResult Adder::AddDataItem(LTaskContext& task, const SourceFile& file, LFileSystemNode& folder)
{
    const uint64_t size = file.IsFolder() ? 0 : file.info.size;
    if (size > kLargestIsoFileBytes && GetDataFileSystem(m_compilation.Type()) == DataFileSystem::IsoJoliet) {
        if (const AddResult result = AskAboutOversizeFile(file.path); result != AddResult::Added)
            return result;
    }
    // The root has no parent, so its own name is not looked at.
    if (folder.Parent() && EqualsNoCase(folder.Name(), "VIDEO_TS") &&
        !HasAnyExtension(file.path, {".vob", ".ifo", ".bup"})) {
        if (const AddResult result = AskAboutVideoFolderFile(file.path); result != AddResult::Added)
            return result;
    }

    const LDateTime time = m_useModifiedDate ? file.info.modified : GetFileCreationTime(file);
    LFileSystemNode* node =
        m_compilation.AddNode(folder, std::make_unique<LFileSystemNode>(file.path, file.IsFolder(), size, time));
    if (!node) {
        Skip(file.path, "too many files of this name");
        return AddResult::Skipped;
    }
    // While a folder is open, a node is not listed itself.
    if (m_openFolders.empty())
        m_additions.nodes.push_back(node);
    if (!file.IsFolder())
        return AddResult::Added;
    if (m_openFolders.empty())
        m_outermostNewFolder = node;
    return AddFolderContents(task, file, {.folder = node});
}

AddResult Adder::AskAboutOversizeFile(const std::string& path)
{
    if (m_messages.IsQuiet()) {
        Skip(path, "too large for an ISO data disc");
        return AddResult::Skipped;
    }
    const Answer answer = m_messages.Ask({
        .text = "This file is too large for an ISO data disc. Do you wish to convert this disc to a UDF disc capable "
                "of holding it?",
        .title = "File Too Large",
        .buttons = {"Convert to UDF Disc", "Cancel", "Ignore File"},
        .escape = Answer::Second,
    });
    if (answer != Answer::First)
        return answer == Answer::Second ? AddResult::Stop : AddResult::Skipped;
    // The media class stays as it was and only the file system changes. Both settings are stored
    // along with it.
    const CompilationType type = GetDataDiscType(GetCompilationMediaClass(m_compilation.Type()), DataFileSystem::Udf);
    kDefaultDataTypeSetting.Set(type);
    kDiscTypeSetting.Set(type);
    m_compilation.SetType(type);
    return AddResult::Added;
}

AddResult Adder::AskAboutVideoFolderFile(const std::string& path)
{
    if (m_messages.IsQuiet()) {
        Skip(path, "not valid in a VIDEO_TS folder");
        return AddResult::Skipped;
    }
    const Answer answer = m_messages.Ask({
        .text = "You are adding an invalid file to a VIDEO_TS folder. It is only valid to store .VOB, .IFO, .BUP files "
                "in this folder. Any other files may make the disc unplayable. Do you wish to ignore the file or add "
                "it anyway?",
        .title = "Video DVD File",
        .buttons = {"Ignore", "Cancel", "Add Anyway"},
        .escape = Answer::Second,
    });
    if (answer == Answer::Third)
        return AddResult::Added;
    // The buttons run the other way round from the size question: First leaves the file out here,
    // and Third adds it. Second stops the whole adding in both.
    return answer == Answer::Second ? AddResult::Stop : AddResult::Skipped;
}

} // namespace tolvane
