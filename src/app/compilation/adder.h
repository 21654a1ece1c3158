// Puts files and folders into the compilation, with every limit and question that the disc type brings.
#pragma once

#include "app/compilation/compilation.h"
#include "app/compilation/disc_figures.h"
#include "app/compilation/source_files.h"
#include "app/messages.h"
#include "audio/open_audio.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tolvane {

// How an add that its user may cancel ended. Cancelled keeps what was added up to then. An add that ran out of memory
// has taken out what it had added, and told the user.
enum class AddEnd { Done, Cancelled, Discarded, OutOfMemory };

enum class AddResult {
    Stop, // cancelled, or a limit was reached: nothing more is added
    Added,
    Skipped,
};

inline constexpr size_t kAppendRow = SIZE_MAX;

// The paths of a list, one at a time; empty at its end.
using PathSource = std::function<std::optional<std::string>()>;

class Adder;
class Mp3Conversions;

// While one lasts on an MP3 disc, the files that it names are converted side by side, ahead of their adding, which
// takes each conversion when it reaches its file. What is not taken by the time the outermost one goes is removed.
class ConversionsAhead {
public:
    ConversionsAhead(Adder& adder, const LStringList& paths, CompilationType type);
    ConversionsAhead(const ConversionsAhead&) = delete;
    ConversionsAhead& operator=(const ConversionsAhead&) = delete;
    ~ConversionsAhead();

private:
    Adder& m_adder;
    bool m_outermost = false;
};

struct AddPlace {
    size_t row = kAppendRow;           // new tracks go in front of it
    LFileSystemNode* folder = nullptr; // of a data disc; null is the root
};

// What adding can lead to beyond the compilation itself. A hook that is not set is not offered.
struct AdderHooks {
    std::function<void()> switchToAudio;
    std::function<void(const std::string& path)> writeImage;
    std::function<bool(bool isVox)> askRawAudioOptions; // false when cancelled
    // The disc that the compilation is to be burned to where nobody can choose another, as in a hidden run that
    // burns: sound that must be rendered before it can be read is then held to what that disc has room for.
    std::function<std::optional<DiscTarget>()> burnTarget;
};

class Adder {
public:
    Adder(Compilation& compilation, Messages& messages);
    ~Adder();

    void SetHooks(AdderHooks hooks) { m_hooks = std::move(hooks); }

    // Each of these five runs one task.

    // What the user chose in a panel.
    AddEnd AddFiles(const LStringList& paths, AddPlace place = {});

    // The paths of a list file, which may name millions: they are taken a few at a time, as they come, and added as
    // a command line adds them, without questions.
    AddEnd AddList(const PathSource& paths, const std::string& listName, AddPlace place = {});

    // One file or folder. After a cancel, a folder's part of a data disc may be discarded.
    AddEnd AddPath(const std::string& path, AddPlace place = {});

    // What the user dropped on the window. Tracks go to the top.
    void AddDropped(LStringList paths, AddPlace place = {});

    // The files of a compilation that changes its kind.
    void AddMoved(std::string_view title, const LStringList& paths, bool byUser);

    // One file, within the caller's task.
    AddResult AddAudioTrack(LTaskContext& task, const std::string& path, size_t row = kAppendRow);
    AddResult AddVideoFile(LTaskContext& task, const std::string& path);

    // The track that a disc of this type would get, converted where it must be. Adds nothing.
    // `besideTracks` where the track is to join those of the compilation, whose length then counts against its own.
    AddResult MakeTrack(LTaskContext& task, const std::string& path, CompilationType type, TrackItem& item,
                        bool besideTracks = false);
    SoundRoom RoomForTrack(CompilationType type, bool besideTracks) const;

    // The files left out so far because they are damaged, or because the disc of burnTarget cannot hold them, which
    // fails a command line that names them.
    size_t RefusedFileCount() const { return m_refusedFiles; }

    // The files left out so far with the reason told, or held back where the user asked to hear no more of it. Of a
    // file that is there, the reason is what it holds: the damaged are among them.
    size_t ToldLeftOutCount() const { return m_toldLeftOut; }

    // Tells what was left out since the last report: the first few by name, the others counted. The tasks above
    // report at their end; a caller that adds within a task of its own, reports once it has finished.
    void ReportSkipped();

private:
    friend class ConversionsAhead;
    using FolderId = std::pair<uint64_t, uint64_t>;

    // What one task has added, so that it can be taken out again.
    struct TaskAdditions {
        size_t rowsBefore = 0;
        size_t firstRowInPlace = kAppendRow; // rows that went in front of a row, which follow each other
        size_t rowsInPlace = 0;
        std::vector<LFileSystemNode*> nodes; // the outermost
        bool known = true; // false once a task within it has changed the compilation, as a switch of the disc does
    };

    // adder.cpp
    // False when the work ran out of memory: what it added is then taken out again, and the user is told that there
    // is not enough memory to add `what`.
    bool RunTask(std::string_view title, std::string_view what, const std::function<AddResult(LTaskContext&)>& work);
    void TakeOutAdditions();
    bool ShouldAddImageAsFile(const LStringList& paths);
    AddResult AddAll(LTaskContext& task, const LStringList& paths, AddPlace& place);
    AddResult AddPathToCompilation(LTaskContext& task, const std::string& path, AddPlace place);
    AddResult AddFolderContents(LTaskContext& task, const SourceFile& folder, AddPlace place);
    std::optional<SourceFile> Examine(const std::string& path);
    void VisitFolder(const SourceFile& folder, const std::function<void(const LStringList& names)>& visit);
    void Skip(const std::string& path, std::string_view reason);

    // adder_data.cpp
    AddResult AddDataItem(LTaskContext& task, const SourceFile& file, LFileSystemNode& folder);
    AddResult AskAboutOversizeFile(const std::string& path);
    AddResult AskAboutVideoFolderFile(const std::string& path);

    // adder_media.cpp
    LStringList AskRawAudioOptions(const LStringList& paths);
    bool SettleAudioOnVideoDisc(LStringList& paths);
    AddResult AddDroppedTracks(LTaskContext& task, LStringList paths);
    void CollectDroppedTracks(const std::string& path, LStringList& files);
    AddResult AddAudioToVideoDisc(LTaskContext& task, const std::string& path);
    AddResult WarnAndSkip(std::string text, std::string_view title = kProductTitle);
    // What the user is told of a damaged file of lossless sound, unless `damage` says otherwise.
    static constexpr std::string_view kFailedSoundChecks =
        "its sound fails the checks that its format carries, or ends before the length that the file states";
    AddResult RefuseDamaged(const std::string& path, std::string_view damage = kFailedSoundChecks);

    Compilation& m_compilation;
    Messages& m_messages;
    AdderHooks m_hooks;
    bool m_noMoreCodecWarnings = false;
    bool m_movingForUser = false;
    bool m_cancelledByUser = false; // in the progress window of the task under way
    bool m_useModifiedDate = true;
    size_t m_refusedFiles = 0;
    size_t m_toldLeftOut = 0;
    std::vector<FolderId> m_openFolders;
    LFileSystemNode* m_outermostNewFolder = nullptr;
    TaskAdditions m_additions;
    LStringList m_skipped; // the first few, for the window
    size_t m_skippedUnshown = 0;
    size_t m_skippedLogged = 0; // while quiet
    std::unique_ptr<Mp3Conversions> m_conversions;
};

} // namespace tolvane
