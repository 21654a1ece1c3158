// What the user is about to burn: tracks, video titles or a folder tree, according to the disc type. This is the
// only holder of that state; the main window's views follow it as its observer. For the main thread only.
#pragma once

#include "app/compilation/disc_types.h"
#include "base/file_system.h"
#include "burn/audio_cd_track.h"
#include "burn/fs/file_system.h"

#include <optional>
#include <vector>

namespace tolvane {

class LChapterList;

// A row of an audio CD or an MP3 disc.
struct TrackItem {
    std::string name;
    std::string path; // the file that the user added; on an MP3 disc the track's own path is the converted file
    int64_t durationMs = 0;
    uint64_t roundedSize = 0; // of the track's own file, in whole sectors
    int fileChannels = 0;     // of the track's own file; its source always has two
    int64_t lostMs = 0;       // of the sound of a damaged lossy file, which its conversion to MP3 left out or concealed
    LAudioCDTrack track;
};

// A row of a video disc.
struct VideoTitleItem {
    std::string name;
    std::string path;
    int64_t durationMs = 0;
    int number = 1;
    std::shared_ptr<LChapterList> chapters; // never null
};

class CompilationObserver {
public:
    virtual ~CompilationObserver() = default;

    // Rows are the tracks or the titles.
    virtual void OnRowInserted(size_t /*row*/) {}
    virtual void OnRowChanged(size_t /*row*/) {}
    virtual void OnRowRemoved(size_t /*row*/) {}

    // Each of these stands for the node and all below it.
    virtual void OnNodeAdded(LFileSystemNode& /*node*/) {}
    virtual void OnNodeRemoving(LFileSystemNode& /*node*/) {}

    virtual void OnNodeRenamed(LFileSystemNode& /*node*/) {} // the root, when the label changes
    virtual void OnCleared() {}                              // no row and no node is left, and the root is a new one
    virtual void OnTypeChanged() {}
};

// The CD-TEXT of the album as a whole.
struct AlbumText {
    std::string title;
    std::string artist;
    bool cdText = true;

    bool operator==(const AlbumText&) const = default;
};

class Compilation {
public:
    // The observer may be null.
    void SetObserver(CompilationObserver* observer) { m_observer = observer; }

    CompilationType Type() const { return m_type; }
    DiscKind Kind() const { return GetDiscKind(m_type); }

    // Converts nothing, so entries of another kind must be gone: see DiscSwitcher.
    void SetType(CompilationType type);

    // Rows, or nodes below the root.
    size_t EntryCount() const { return m_tracks.size() + m_titles.size() + m_nodeCount; }
    bool IsEmpty() const { return EntryCount() == 0; }

    // Of the files of an audio or data compilation, each rounded up to whole sectors.
    uint64_t TotalBytes() const;

    // Every change of the entries sets it.
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

    // Whether any path was offered since the last Clear(), taken or not.
    bool HasReceivedPaths() const { return m_hasReceivedPaths; }
    void NoteReceivedPath() { m_hasReceivedPaths = m_modified = true; }

    // Removes every entry, the choice of a menu and the files that were made for them, and what a project brought
    // with them: its album and its label. The type, any other label and the project path stay.
    void Clear();

    // The volume label is the name of the tree's root.
    const std::string& Label() const { return m_tree.Label(); }

    // Also remembers it for the disc type, when it keeps the rules of the dialogs that edit it: one that a project
    // brought and that the burn dialog would not take must not become the next disc's label.
    void SetLabel(std::string_view label);

    // Takes the label that is remembered for the disc type.
    void RefreshDiscLabel();

    // A project's label is this compilation's alone: the next disc of the type does not inherit it.
    void SetProjectLabel(std::string_view label);
    bool HasProjectLabel() const { return m_labelFromProject; }
    // Puts back a label that no project brought, without remembering it for the disc type.
    void PutBackLabel(std::string_view label);

    // What a project brought, or else what the CD-TEXT dialog has stored in the settings for every disc. A project's
    // album goes with Clear(), so it never reaches the CD-TEXT of a later compilation.
    AlbumText Album() const;
    bool HasProjectAlbum() const { return m_album.has_value(); }
    void SetAlbum(std::optional<AlbumText> album) { m_album = std::move(album); }

    // Empty while there is no project file.
    const std::string& ProjectPath() const { return m_projectPath; }
    void SetProjectPath(std::string path) { m_projectPath = std::move(path); }

    // Tracks. A row beyond the end appends.
    const std::vector<TrackItem>& Tracks() const { return m_tracks; }
    void InsertTrack(size_t row, TrackItem item);
    void ReplaceTrack(size_t row, TrackItem item);

    // Titles. The new one gets the highest number plus one.
    const std::vector<VideoTitleItem>& Titles() const { return m_titles; }
    void AppendTitle(VideoTitleItem item);
    void ReplaceTitle(size_t row, VideoTitleItem item);

    // The type of the disc menu's template, whose working copy is in the shared data folder.
    static constexpr int kNoMenuChosen = -1;
    int MenuType() const { return m_menuType; }
    bool HasMenu() const { return m_menuType != kNoMenuChosen; }
    void SetMenuType(int type) { m_menuType = type; }

    // Rows of either kind. Titles are renumbered. `to` is the row that it ends up as.
    size_t RowCount() const { return m_tracks.size() + m_titles.size(); }
    const std::string& RowName(size_t row) const;
    const std::string& RowPath(size_t row) const;
    void RenameRow(size_t row, std::string name);
    void RemoveRow(size_t row);
    void MoveRow(size_t from, size_t to);

    // The data tree; only its root on other discs. Change it through the operations below.
    const LAbstractFileSystem& Tree() const { return m_tree; }
    LFileSystemNode& Root() { return m_tree.GetRoot(); }

    // A name that is taken gets a number. Null when no number is free.
    LFileSystemNode* AddNode(LFileSystemNode& folder, std::unique_ptr<LFileSystemNode> node);
    LFileSystemNode* AddFolder(LFileSystemNode& folder, std::string name);
    void RemoveNode(LFileSystemNode& node);
    void RenameNode(LFileSystemNode& node, std::string name);

    // The node in its new place. Null when it is there already, or would end up inside itself.
    LFileSystemNode* MoveNode(LFileSystemNode& node, LFileSystemNode& folder);

    // The source files of all entries, in their order.
    LStringList CollectFilePaths() const;

    // A private folder for the MP3 files made of the tracks, which goes with Clear(). Empty when it cannot be made.
    const std::string& ConversionFolder();

private:
    CompilationObserver& Observer() const;
    void RenumberTitles();

    CompilationObserver* m_observer = nullptr;
    CompilationType m_type = CompilationType::AudioCd;
    bool m_modified = false;
    bool m_hasReceivedPaths = false;
    bool m_labelFromProject = false;
    std::optional<AlbumText> m_album;
    int m_menuType = kNoMenuChosen;
    std::string m_projectPath;
    TemporaryFolder m_conversionFolder;
    std::vector<TrackItem> m_tracks;
    std::vector<VideoTitleItem> m_titles;
    LAbstractFileSystem m_tree{std::string(kDefaultLabel)};
    size_t m_nodeCount = 0;
};

// A line "/folder/name\r\n" for every name of more than 64 bytes.
std::string CollectLongNames(const LAbstractFileSystem& tree);

} // namespace tolvane
