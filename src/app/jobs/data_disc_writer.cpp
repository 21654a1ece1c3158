/*
 * Burns a compilation that is a tree of files. Prepare stops at names that are too long for Joliet
 * and otherwise logs the names that will look different on the disc. Write settles which type the
 * tree is burned as, by looking for a VIDEO_TS folder in the root and asking the user where
 * something is lacking, and passes the tree to the base class. The type is kept for further
 * copies. The questions can change the compilation itself, by adding a folder or by converting it
 * to a video disc.
 */
#include "app/dialogs/long_names_dialog.h"
#include "app/jobs/disc_writer.h"
#include "base/encoding.h"
#include "burn/fs/disc_names.h"

#include <algorithm>

namespace tolvane {
namespace {

// Looks only at direct children of the wanted kind, so a file named VIDEO_TS is not taken for the
// folder. Returns null where nothing matches; of several names that differ only in case, the last
// in the order of Children() wins.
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
    // All five must be files directly in the folder, in any letter case, and further files make no
    // difference. With four of the five, ChooseType treats the video as incomplete.
    constexpr std::array kRequired = {"VIDEO_TS.BUP", "VIDEO_TS.IFO", "VTS_01_0.BUP", "VTS_01_0.IFO", "VTS_01_1.VOB"};
    return std::all_of(kRequired.begin(), kRequired.end(),
                       [&](std::string_view name) { return FindChildNoCase(folder, name, false); });
}

// Gives the tail of a log line, so it starts in lower case and leaves the full stop to
// TellChangedNames.
std::string_view ExplainNameChange(NameChange change, NameRules rules)
{
    const bool joliet = rules == NameRules::Joliet;
    switch (change) {
    case NameChange::NotUtf8:
        return "since the bytes of its name that are no UTF-8 are read as ISO 8859-1";
    case NameChange::Characters:
        return joliet ? "since Joliet names cannot hold * / : ; ? \\ or control characters"
                      : "since UDF names cannot hold / or control characters";
    case NameChange::Length:
        return joliet ? "since Joliet names hold at most 64 characters"
                      : "since a UDF name holds at most 254 characters of ISO 8859-1, or 127 of others";
    case NameChange::FinalStop:
        return "since readers of Joliet drop the full stop that ends a name";
    case NameChange::Clash:
    // TellChangedNames passes over names that are kept, so the text after the switch has to
    // explain only a clash.
    case NameChange::Kept:
        break;
    }
    return joliet ? "since Joliet does not tell names apart by letter case"
                  : "since another name of its folder is the same on the disc";
}

// Readers show the Joliet or the UDF names of a disc, which hold only what their rules allow (Joliet, for one, looks
// names up without regard to case, so that of two names that differ only in it, one gets a number). The first few of
// the names so changed are told, with the reason, so that a name on the disc can be found again; a name that both
// file systems change alike is told once.
void TellChangedNames(Messages& messages, const LFileSystemNode& folder, const std::string& prefix,
                      std::span<const NameRules> systems, int& count)
{
    constexpr int kMostTold = 20;
    std::vector<const LFileSystemNode*> children;
    std::vector<ImageEntry> siblings;
    for (const auto& child : folder.Children()) {
        children.push_back(child.get());
        siblings.push_back({.name = child->Name(), .isDirectory = child->IsDirectory()});
    }
    // The names of a folder are made in one go, since a clash shows only among siblings. One index
    // i serves children, siblings and each list in names, so all must keep the same order.
    std::vector<std::vector<std::u16string>> names;
    for (const NameRules rules : systems)
        names.push_back(MakeDiscNames(siblings, rules));

    for (size_t i = 0; i < siblings.size(); ++i) {
        const LFileSystemNode& child = *children[i];
        const std::string path = prefix + "/" + child.Name();
        const std::u16string* told = nullptr;
        for (size_t system = 0; system < systems.size(); ++system) {
            const std::u16string& onDisc = names[system][i];
            const NameChange change = FindNameChange(child.Name(), onDisc, systems[system]);
            if (change == NameChange::Kept || (told && *told == onDisc))
                continue;
            told = &onDisc;
            // Counting goes on past the limit for the sake of the total: with 23 changes, 20 are
            // logged and the last line speaks of 3 more.
            if (++count <= kMostTold) {
                messages.Log(FormatString("%s is named %s on the disc, %s.", messages.Name(path),
                                          messages.Name(Utf16ToUtf8(onDisc)),
                                          ExplainNameChange(change, systems[system])));
            }
        }
        if (child.IsDirectory())
            TellChangedNames(messages, child, path, systems, count);
    }
    // Only the outermost call has an empty prefix, as deeper ones get a path that starts with a
    // slash. The total is therefore told once, after the whole tree.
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
        const DiscFileSystems systems = GetCompilationFileSystems(type);
        if (systems.joliet && GetCompilationMediaClass(type) != MediaClass::HdDvd) {
            if (const std::string names = CollectLongNames(m_compilation.Tree()); !names.empty()) {
                ShowNamesTooLong(m_messages, names);
                return BurnError::Cancelled;
            }
        }
        // Joliet goes first, so where both systems change a name alike, the reason logged is the
        // one for Joliet.
        std::vector<NameRules> shown;
        if (systems.joliet)
            shown.push_back(NameRules::Joliet);
        if (systems.udf != UdfRevision::None)
            shown.push_back(NameRules::Udf);
        int changed = 0;
        TellChangedNames(m_messages, m_compilation.Root(), {}, shown, changed);
        return {};
    }

    BurnErrorCode Write(const std::string& imagePath) override
    {
        // ChooseType runs before the tree is handed over, so that an AUDIO_TS folder added there
        // is already in the compilation. A burn called off leaves m_type empty.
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
        // A complete video is written as a Video DVD, while the type of the compilation itself
        // stays as it was. An incomplete one that the user burns anyway keeps the data type.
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
        // Add and Don't Add both let the burn go on; only Cancel, which the escape key also gives,
        // ends it.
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
        // Re-authoring converts the compilation but returns false, so this burn ends as cancelled.
        // The quiet scope is needed because SwitchToVideoDisc otherwise asks first.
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
