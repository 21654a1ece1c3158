/*
 * Holds the entries of a disc to be burned and tells a single observer of their changes. Tracks
 * and titles are vectors that share one row numbering, while data entries hang in a tree whose
 * nodes are counted as they come and go. A change of a row or node updates the container, sets the
 * modified flag and then calls the observer; removing a node calls it first. Label changes notify
 * as a rename of the root and leave the modified flag alone. Row arguments must be in range except
 * where a method clamps them.
 */
#include "app/compilation/compilation.h"

#include "app/app_settings.h"
#include "app/dialogs/volume_label.h"
#include "base/folders.h"
#include "burn/device/burn_settings.h"

#include <algorithm>
#include <numeric>

namespace tolvane {
namespace {

constexpr size_t kLongestJolietName = 64;

// Counts the node itself as well, so a folder with two files gives 3. Adding and removing both use
// this count, which keeps m_nodeCount in step with the tree.
size_t CountNodes(const LFileSystemNode& node)
{
    size_t count = 1;
    for (const auto& child : node.Children())
        count += CountNodes(*child);
    return count;
}

// Goes depth first and takes paths from files alone; an empty folder leaves nothing in the list.
void AppendFilePaths(const LFileSystemNode& folder, LStringList& paths)
{
    for (const auto& child : folder.Children()) {
        if (child->IsDirectory())
            AppendFilePaths(*child, paths);
        else
            paths.push_back(child->SourcePath());
    }
}

void AppendLongNames(const LFileSystemNode& folder, const std::string& prefix, std::string& lines)
{
    for (const auto& child : folder.Children()) {
        // size() counts bytes: a name of 40 characters that take two bytes each measures 80 and is
        // listed. A folder with a long name is listed and still searched below.
        if (child->Name().size() > kLongestJolietName)
            lines += EscapeName(prefix + "/" + child->Name()) + "\r\n";
        if (child->IsDirectory())
            AppendLongNames(*child, prefix + "/" + child->Name(), lines);
    }
}

template <typename Item>
Item TakeAt(std::vector<Item>& items, size_t index)
{
    Item item = std::move(items[index]);
    items.erase(items.begin() + ptrdiff_t(index));
    return item;
}

// `to` counts in the list without the taken item, so it needs no adjustment: moving row 0 of A, B,
// C, D to 2 gives B, C, A, D.
template <typename Item>
void MoveItem(std::vector<Item>& items, size_t from, size_t to)
{
    Item item = TakeAt(items, from);
    items.insert(items.begin() + ptrdiff_t(to), std::move(item));
}

} // namespace

// Stands in an observer whose callbacks do nothing when none is set, so callers need no null
// check.
CompilationObserver& Compilation::Observer() const
{
    static CompilationObserver nobody;
    return m_observer ? *m_observer : nobody;
}

void Compilation::SetType(CompilationType type)
{
    m_type = type;
    Observer().OnTypeChanged();
}

uint64_t Compilation::TotalBytes() const
{
    return std::accumulate(m_tracks.begin(), m_tracks.end(), m_tree.GetRoot().TotalRoundedSize(),
                           [](uint64_t sum, const TrackItem& item) { return sum + item.roundedSize; });
}

void Compilation::Clear()
{
    m_tracks.clear();
    m_titles.clear();
    m_tree.Reset();
    m_nodeCount = 0;
    m_conversionFolder = {};
    m_menuType = kNoMenuChosen;
    m_modified = m_hasReceivedPaths = false;
    m_album.reset();
    // The exchange reads the flag and resets it in one step. Only a project's label is replaced,
    // by the one saved for the current type or else the default.
    if (std::exchange(m_labelFromProject, false)) {
        const std::string saved = LoadSavedDiscLabel(m_type);
        m_tree.SetLabel(saved.empty() ? std::string(kDefaultLabel) : saved);
    }
    Observer().OnCleared();
}

void Compilation::SetProjectLabel(std::string_view label)
{
    m_tree.SetLabel(std::string(label));
    m_labelFromProject = true;
    Observer().OnNodeRenamed(Root());
}

void Compilation::PutBackLabel(std::string_view label)
{
    m_tree.SetLabel(std::string(label));
    m_labelFromProject = false;
    Observer().OnNodeRenamed(Root());
}

AlbumText Compilation::Album() const
{
    // The settings are read even when a project's album is present, since the argument of value_or
    // is evaluated first.
    return m_album.value_or(AlbumText{.title = kAlbumTitleSetting.Get(),
                                      .artist = kAlbumArtistSetting.Get(),
                                      .cdText = LDiskBurnSettings::LoadDefault().cdText});
}

// A label that breaks the rules still becomes this disc's label; it is just not saved. Clearing
// the flag makes it outlast Clear().
void Compilation::SetLabel(std::string_view label)
{
    m_labelFromProject = false;
    if (CheckLabelRules(label) == LabelFault::None)
        SaveDiscLabelForType(m_type, label);
    m_tree.SetLabel(std::string(label));
    Observer().OnNodeRenamed(Root());
}

// With nothing saved the current label stays, but the observer is called all the same.
void Compilation::RefreshDiscLabel()
{
    if (std::string label = LoadSavedDiscLabel(m_type); !label.empty())
        m_tree.SetLabel(std::move(label));
    Observer().OnNodeRenamed(Root());
}

void Compilation::InsertTrack(size_t row, TrackItem item)
{
    // The observer gets the clamped row: row 9 in a list of three tracks is inserted and reported
    // as 3.
    row = std::min(row, m_tracks.size());
    m_tracks.insert(m_tracks.begin() + ptrdiff_t(row), std::move(item));
    m_modified = true;
    Observer().OnRowInserted(row);
}

void Compilation::ReplaceTrack(size_t row, TrackItem item)
{
    m_tracks[row] = std::move(item);
    m_modified = true;
    Observer().OnRowChanged(row);
}

void Compilation::AppendTitle(VideoTitleItem item)
{
    // Whatever number the item came with is discarded. After titles numbered 1 and 4 the new one
    // becomes 5; in an empty list it becomes 1.
    item.number = 1;
    for (const VideoTitleItem& title : m_titles)
        item.number = std::max(item.number, title.number + 1);
    m_titles.push_back(std::move(item));
    m_modified = true;
    Observer().OnRowInserted(m_titles.size() - 1);
}

void Compilation::ReplaceTitle(size_t row, VideoTitleItem item)
{
    m_titles[row] = std::move(item);
    m_modified = true;
    Observer().OnRowChanged(row);
}

const std::string& Compilation::RowName(size_t row) const
{
    // Rows are taken to be of one kind at a time: a single title makes every row number refer to
    // m_titles.
    return m_titles.empty() ? m_tracks[row].name : m_titles[row].name;
}

const std::string& Compilation::RowPath(size_t row) const
{
    return m_titles.empty() ? m_tracks[row].path : m_titles[row].path;
}

void Compilation::RenameRow(size_t row, std::string name)
{
    // A project file keeps a track's title, and names the row after it.
    if (m_titles.empty())
        m_tracks[row].name = m_tracks[row].track.title = std::move(name);
    else
        m_titles[row].name = std::move(name);
    m_modified = true;
    Observer().OnRowChanged(row);
}

void Compilation::RemoveRow(size_t row)
{
    if (m_titles.empty())
        TakeAt(m_tracks, row);
    else
        TakeAt(m_titles, row);
    m_modified = true;
    // The removal is reported before the renumbering, whose row numbers already refer to the
    // shortened list. Removing the first of three titles reports row 0 removed, then rows 0 and 1
    // changed.
    Observer().OnRowRemoved(row);
    RenumberTitles();
}

void Compilation::MoveRow(size_t from, size_t to)
{
    // Needs at least one row, as the unsigned subtraction would wrap at zero.
    to = std::min(to, RowCount() - 1);
    if (from == to)
        return;
    if (m_titles.empty())
        MoveItem(m_tracks, from, to);
    else
        MoveItem(m_titles, from, to);
    m_modified = true;
    // Every row between the two places shifts by one, so the whole span is reported, not just its
    // ends.
    for (size_t row = std::min(from, to); row <= std::max(from, to); ++row)
        Observer().OnRowChanged(row);
    RenumberTitles();
}

void Compilation::RenumberTitles()
{
    for (size_t row = 0; row < m_titles.size(); ++row) {
        // The exchange stores the new number and returns the old one, so only titles whose number
        // really changes are reported.
        if (std::exchange(m_titles[row].number, int(row + 1)) != int(row + 1))
            Observer().OnRowChanged(row);
    }
}

LFileSystemNode* Compilation::AddNode(LFileSystemNode& folder, std::unique_ptr<LFileSystemNode> node)
{
    LFileSystemNode* added = folder.AddChild(std::move(node));
    if (!added)
        return nullptr;
    // Counts through `added`, because `node` has been moved from. A refused node has returned
    // above with count, flag and observer untouched.
    m_nodeCount += CountNodes(*added);
    m_modified = true;
    Observer().OnNodeAdded(*added);
    return added;
}

LFileSystemNode* Compilation::AddFolder(LFileSystemNode& folder, std::string name)
{
    return AddNode(folder, std::make_unique<LFileSystemNode>(std::move(name), true, 0, GetCurrentTime()));
}

void Compilation::RemoveNode(LFileSystemNode& node)
{
    if (!node.Parent())
        return;
    // The observer is called and the nodes are counted while the node still hangs in the tree with
    // all below it.
    Observer().OnNodeRemoving(node);
    m_nodeCount -= CountNodes(node);
    node.Parent()->RemoveChild(node);
    m_modified = true;
}

void Compilation::RenameNode(LFileSystemNode& node, std::string name)
{
    node.SetName(std::move(name));
    m_modified = true;
    Observer().OnNodeRenamed(node);
}

LFileSystemNode* Compilation::MoveNode(LFileSystemNode& node, LFileSystemNode& folder)
{
    if (node.Parent() == &folder)
        return nullptr;
    // The walk starts at the target folder itself, which also refuses a move of a node into
    // itself. The root is refused too, being above every folder of its tree.
    for (const LFileSystemNode* above = &folder; above; above = above->Parent()) {
        if (above == &node)
            return nullptr;
    }
    // The copy goes first, so that nothing is lost when the folder has no name left for it.
    LFileSystemNode* moved = AddNode(folder, node.Clone());
    if (moved)
        RemoveNode(node);
    return moved;
}

LStringList Compilation::CollectFilePaths() const
{
    LStringList paths;
    for (size_t row = 0; row < RowCount(); ++row)
        paths.push_back(RowPath(row));
    AppendFilePaths(m_tree.GetRoot(), paths);
    return paths;
}

const std::string& Compilation::ConversionFolder()
{
    if (!m_conversionFolder)
        m_conversionFolder = TemporaryFolder(GetCachesFolder(), "mp3");
    return m_conversionFolder.Path();
}

std::string CollectLongNames(const LAbstractFileSystem& tree)
{
    std::string lines;
    AppendLongNames(tree.GetRoot(), {}, lines);
    return lines;
}

} // namespace tolvane
