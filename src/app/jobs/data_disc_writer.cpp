#include "app/dialogs/long_names_dialog.h"
#include "app/jobs/disc_writer.h"
#include "base/encoding.h"
#include "burn/fs/disc_names.h"

#include <algorithm>

namespace tolvane {
namespace {

const LFileSystemNode* FindChildNoCase(const LFileSystemNode& folder, std::string_view name, bool isFolder)
{
    const LFileSystemNode* found = nullptr;
    for (const auto& child : folder.Children()) {
        if (child->IsDirectory() == isFolder && EqualsNoCase(child->Name(), name))
            found = child.get();
    }
    return found;
}

// The least that a player needs: the video manager and the first title set.
bool IsCompleteVideoFolder(const LFileSystemNode& folder)
{
    constexpr std::array kRequired = {"VIDEO_TS.BUP", "VIDEO_TS.IFO", "VTS_01_0.BUP", "VTS_01_0.IFO", "VTS_01_1.VOB"};
    return std::all_of(kRequired.begin(), kRequired.end(),
                       [&](std::string_view name) { return FindChildNoCase(folder, name, false); });
}

// Joliet names hold none of * / : ; ? \ and no control characters, which the image replaces, and readers look them up
// without regard to case, so that of two names that differ only in it, one gets a number. The first few of the names
// so changed are told, so that a name on the disc can be found again.
void TellJolietReplacements(Messages& messages, const LFileSystemNode& folder, const std::string& prefix, int& count)
{
    constexpr int kMostTold = 20;
    std::vector<const LFileSystemNode*> children;
    std::vector<ImageEntry> siblings;
    for (const auto& child : folder.Children()) {
        children.push_back(child.get());
        siblings.push_back({.name = child->Name(), .isDirectory = child->IsDirectory()});
    }
    const std::vector<std::u16string> names = MakeDiscNames(siblings, NameRules::Joliet);
    std::vector<std::u16string> replaced;
    for (const ImageEntry& sibling : siblings)
        replaced.push_back(ToDiscCharacters(sibling.name, NameRules::Joliet));

    for (size_t i = 0; i < siblings.size(); ++i) {
        const LFileSystemNode& child = *children[i];
        const std::string path = prefix + "/" + child.Name();
        const std::string onDisc = Utf16ToUtf8(names[i]);
        if (onDisc != child.Name() && ++count <= kMostTold) {
            const bool forCase = names[i] != replaced[i] && std::ranges::count(replaced, replaced[i]) == 1;
            messages.Log(FormatString(forCase ? "%s is named %s on the disc, since Joliet does not tell names apart by "
                                                "letter case."
                                              : "%s is named %s on the disc, since Joliet names cannot hold * / : ; ? "
                                                "\\ or control characters.",
                                      messages.Name(path), messages.Name(onDisc)));
        }
        if (child.IsDirectory())
            TellJolietReplacements(messages, child, path, count);
    }
    if (prefix.empty() && count > kMostTold)
        messages.Log(FormatString("%d more names are changed in the same way.", count - kMostTold));
}

// A data disc with a VIDEO_TS folder is taken for a video DVD that was authored elsewhere.
class DataDiscWriter final : public DiscWriter {
public:
    using DiscWriter::DiscWriter;

    BurnErrorCode Prepare() override
    {
        const CompilationType type = m_compilation.Type();
        if (!GetCompilationFileSystems(type).joliet || GetCompilationMediaClass(type) == MediaClass::HdDvd)
            return {};
        if (const std::string names = CollectLongNames(m_compilation.Tree()); !names.empty()) {
            ShowNamesTooLong(m_messages, names);
            return BurnError::Cancelled;
        }
        int replaced = 0;
        TellJolietReplacements(m_messages, m_compilation.Root(), {}, replaced);
        return {};
    }

    BurnErrorCode Write(const std::string& imagePath) override
    {
        if (!m_type)
            m_type = ChooseType();
        return m_type ? WriteTree(m_compilation.Tree(), imagePath, *m_type) : BurnError::Cancelled;
    }

private:
    // Nothing when the burn is off.
    std::optional<CompilationType> ChooseType()
    {
        const LFileSystemNode* videoFolder = FindChildNoCase(m_compilation.Root(), "VIDEO_TS", true);
        if (!videoFolder)
            return m_compilation.Type();
        if (IsCompleteVideoFolder(*videoFolder))
            return OfferAudioFolder() ? std::optional(CompilationType::VideoDvd) : std::nullopt;
        return ConfirmIncompleteVideo() ? std::optional(m_compilation.Type()) : std::nullopt;
    }

    bool OfferAudioFolder()
    {
        if (FindChildNoCase(m_compilation.Root(), "AUDIO_TS", true))
            return true;
        const Answer answer = m_messages.Ask({
            .text = "You appear to be burning a Video DVD but the folder AUDIO_TS is not present. Some players will "
                    "not play this disc. Do you want this folder added now?",
            .title = "AUDIO_TS Missing",
            .buttons = {"Add", "Cancel", "Don't Add"},
            .escape = Answer::Second,
        });
        if (answer == Answer::First)
            m_compilation.AddFolder(m_compilation.Root(), "AUDIO_TS");
        return answer != Answer::Second;
    }

    bool ConfirmIncompleteVideo()
    {
        const Answer answer = m_messages.Ask({
            .text = "You appear to be trying to burn a Video DVD but it is incomplete. You require a full set of VOB, "
                    "IFO and BUP files. This disc will probably not play in a DVD player. Do you wish to burn anyway "
                    "or re-author as a Video DVD?",
            .title = "Video DVD File",
            .buttons = {"Burn", "Cancel", "Re-author"},
            .escape = Answer::Second,
        });
        if (answer == Answer::Third) {
            const QuietScope quiet(m_messages);
            m_host.SwitchToVideoDisc(CompilationType::VideoDvd);
            m_messages.ShowInformation(
                "Burning has been canceled so you can review the disc and click Burn again when you are ready.",
                "Converted to Video DVD");
        }
        return answer == Answer::First;
    }

    std::optional<CompilationType> m_type;
};

} // namespace

std::unique_ptr<DiscWriter> MakeDataDiscWriter(DiscJobHost& host)
{
    return std::make_unique<DataDiscWriter>(host);
}

} // namespace tolvane
