#include "app/compilation/project_file.h"

#include "app/app_settings.h"
#include "app/compilation/disc_types.h"
#include "app/compilation/name_checks.h"
#include "app/compilation/video_titles.h"
#include "authoring/menus/template_store.h"
#include "authoring/model/chapter_list.h"
#include "authoring/model/movie_manager.h"
#include "base/path.h"
#include "burn/device/burn_settings.h"
#include "video/input/open_media.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr std::string_view kRootElement = "TolvaneProject";

// Further numbers that stand for a data CD and a data DVD.
constexpr int kOtherDataCdNumber = 4;
constexpr int kOtherDataDvdNumber = 8;

// The titles that a disc holds at most. Each title's file is opened to be added, which takes a while, so a list of
// more is refused before any of them is. (An audio CD opens with the tracks that fit, as adding them does, and
// stops at the first that does not.)
struct RowLimit {
    CompilationType type;
    std::string_view disc;
    size_t most;
};

constexpr RowLimit kRowLimits[] = {
    {CompilationType::VideoDvd, "A DVD", size_t(LMovieManager::kMaxTitles)},
    {CompilationType::VideoBluRay, "A Blu-ray", size_t(LMovieManager::kMaxTitles)},
};

// Those that the reader below takes by name, only the first of each.
constexpr XmlChildLimit kProjectElements[] = {
    {.name = "DiskLabel", .most = 1},           {.name = "AlbumTitle", .most = 1},
    {.name = "AlbumArtist", .most = 1},         {.name = "CD-TEXT", .most = 1},
    {.name = "TrackList", .most = 1},           {.name = "VideoList", .most = 1},
    {.name = "Audiotrack", .most = SIZE_MAX},   {.name = "Video", .most = SIZE_MAX},
    {.name = "ChapterPoint", .most = SIZE_MAX}, {.name = "File", .most = SIZE_MAX},
    {.name = "Folder", .most = SIZE_MAX},
};

void WriteTracks(const Compilation& compilation, LXmlNode& root, bool ownOnly)
{
    if (const AlbumText album = compilation.Album(); !ownOnly || compilation.HasProjectAlbum()) {
        root.AddChild("AlbumTitle", album.title);
        root.AddChild("AlbumArtist", album.artist);
        root.AddChild("CD-TEXT", album.cdText ? "true" : "false");
    }
    LXmlNode& list = root.AddChild("TrackList");
    for (const TrackItem& item : compilation.Tracks())
        list.AddChild("Audiotrack").attributes = {
            {"file", item.path}, {"title", item.track.title}, {"artist", item.track.performer}};
}

// The frames of a title's chapter points count at the rate of its chapter list, which is the title's own.
constexpr std::string_view kChapterRateAttribute = "framerate";

// A rate as a frame rate of a video can be: hardly any is below 1 or above 1000 a second.
constexpr double kLowestChapterRate = 1;
constexpr double kHighestChapterRate = 1000;

void WriteTitles(const Compilation& compilation, LXmlNode& root)
{
    LXmlNode& list = root.AddChild("VideoList");
    for (const VideoTitleItem& title : compilation.Titles()) {
        LXmlNode& video = list.AddChild("Video");
        video.attributes = {{"name", title.name}, {"file", title.path}};
        if (title.chapters->GetCount() > 1)
            video.SetAttribute(kChapterRateAttribute, FormatDouble(title.chapters->GetFrameRate(), 10, 'g'));
        for (const int64_t point : title.chapters->GetItems()) {
            if (point > 0)
                video.AddChild("ChapterPoint", title.chapters->FormatTimeFrames(point));
        }
    }
    if (compilation.HasMenu())
        WriteProjectMenuTemplate(root);
}

void WriteFolderTree(const LFileSystemNode& folder, LXmlNode& element)
{
    for (const auto& child : folder.Children()) {
        if (child->IsDirectory())
            WriteFolderTree(*child, element.AddChild("Folder", child->Name()));
        else
            element.AddChild("File", child->SourcePath()).SetAttribute("name", child->Name());
    }
}

// The album lives with the compilation. Only Session-At-Once, which CD-TEXT needs, is turned on in the burn settings.
void ReadAlbum(const LXmlNode& root, Compilation& compilation)
{
    if (!root.FindChild("AlbumTitle") && !root.FindChild("AlbumArtist") && !root.FindChild("CD-TEXT"))
        return; // the compilation's album follows the settings
    AlbumText album = compilation.Album();
    if (const LXmlNode* title = root.FindChild("AlbumTitle"))
        album.title = title->text;
    if (const LXmlNode* artist = root.FindChild("AlbumArtist"))
        album.artist = artist->text;
    if (const LXmlNode* cdText = root.FindChild("CD-TEXT")) {
        album.cdText = EqualsNoCase(cdText->text, "true");
        if (LDiskBurnSettings settings = LDiskBurnSettings::LoadDefault(); album.cdText && !settings.sessionAtOnce) {
            settings.sessionAtOnce = true;
            settings.Save();
        }
    }
    compilation.SetAlbum(std::move(album));
}

class ProjectReader {
public:
    ProjectReader(LTaskContext& task, Compilation& compilation, Adder& adder, Messages& messages)
        : m_task(task), m_compilation(compilation), m_adder(adder), m_messages(messages)
    {}

    ProjectCounts Read(const LXmlNode& root)
    {
        const std::string label = root.GetChildText("DiskLabel");
        if (!label.empty())
            m_compilation.SetProjectLabel(label);
        switch (m_compilation.Kind()) {
        case DiscKind::Audio:
            ReadAlbum(root, m_compilation);
            ReadRows(root.FindChild("TrackList"), "Audiotrack", &ProjectReader::ReadTrack);
            break;
        case DiscKind::Video:
            ReadRows(root.FindChild("VideoList"), "Video", &ProjectReader::ReadTitle);
            break;
        case DiscKind::Data:
            ReadFolderTree(root, m_compilation.Root());
            // Its folders alone would make a disc that holds none of what the project recorded.
            if (m_counts.found == 0 && m_counts.missing > 0) {
                m_compilation.Clear();
                if (!label.empty())
                    m_compilation.SetProjectLabel(label);
            }
            break;
        }
        if (m_skippedUnnamed > 0)
            m_messages.Log(FormatString("Skipped %d more files of the project", m_skippedUnnamed));
        if (m_foldersUnnamed > 0)
            m_messages.Log(FormatString("Skipped %d more folders of the project", m_foldersUnnamed));
        return m_counts;
    }

private:
    using RowReader = AddResult (ProjectReader::*)(const LXmlNode& element, const std::string& path);

    // Of the files that a project names and a reader leaves out, those that are named one by one.
    static constexpr int kMostNamed = 10;

    // False when reading has to stop.
    bool Count(AddResult result, const std::string& path)
    {
        m_counts.found += result == AddResult::Added;
        m_counts.missing += result == AddResult::Skipped;
        m_counts.stopped = result == AddResult::Stop || m_task.IsCancelled();
        m_counts.full = m_counts.stopped && !m_task.IsCancelled() && m_compilation.Type() == CompilationType::AudioCd &&
                        m_compilation.RowCount() >= kMaxAudioCdTracks;
        // A damaged file, or one that the disc cannot hold, has already said why it is left out. A project may name
        // millions that are not there: the first few are named, and the others counted.
        const size_t refused = m_adder.RefusedFileCount();
        if (result == AddResult::Skipped && m_messages.IsQuiet() && refused == m_refusedTold) {
            if (m_skippedNamed == kMostNamed) {
                ++m_skippedUnnamed;
            } else {
                ++m_skippedNamed;
                if (path.empty())
                    m_messages.Log("Skipped an entry of the project that names no file");
                else
                    m_messages.LogSkipped(path);
            }
        }
        m_refusedTold = refused;
        return !m_counts.stopped;
    }

    // False, with the reading stopped, when the disc cannot hold so many rows.
    bool HasRoomFor(size_t rows)
    {
        for (const RowLimit& limit : kRowLimits) {
            if (limit.type == m_compilation.Type() && rows > limit.most) {
                m_messages.ShowError(FormatString("%s cannot have more than %d titles. This project lists %d.",
                                                  limit.disc, limit.most, rows),
                                     "Too Many Titles");
                m_counts.stopped = true;
                return false;
            }
        }
        return true;
    }

    void ReadRows(const LXmlNode* list, std::string_view elementName, RowReader read)
    {
        if (!list || !HasRoomFor(list->CountChildren(elementName)))
            return;
        // Of a list that may name millions, neither the rows nor their paths are copied: only the files that are
        // there can be converted ahead, and only an MP3 disc converts them.
        LStringList paths;
        for (const LXmlNode& element : list->children) {
            if (element.name == elementName && IsMp3Disc(m_compilation.Type())) {
                if (std::string path = element.GetAttribute("file"); IsRegularFile(path))
                    paths.push_back(std::move(path));
            }
        }
        const ConversionsAhead ahead(m_adder, paths, m_compilation.Type());
        for (const LXmlNode& element : list->children) {
            if (element.name != elementName)
                continue;
            const std::string path = element.GetAttribute("file");
            if (!Count(IsRegularFile(path) ? (this->*read)(element, path) : AddResult::Skipped, path))
                return;
        }
    }

    AddResult ReadTrack(const LXmlNode& element, const std::string& path)
    {
        const AddResult result = m_adder.AddAudioTrack(m_task, path);
        if (result == AddResult::Added) {
            TrackItem item = m_compilation.Tracks().back();
            item.track.title = element.GetAttribute("title");
            item.track.performer = element.GetAttribute("artist");
            item.name = RepairEntryName(item.track.title, item.name);
            m_compilation.ReplaceTrack(m_compilation.RowCount() - 1, std::move(item));
        }
        return result;
    }

    AddResult ReadTitle(const LXmlNode& element, const std::string& path)
    {
        // The project is of a video disc, whatever its files turn out to be.
        const AddResult result =
            HasCommonAudioExtension(path) ? AddResult::Skipped : m_adder.AddVideoFile(m_task, path);
        if (result != AddResult::Added)
            return result;
        VideoTitleItem title = m_compilation.Titles().back();
        if (const std::string name = element.GetAttribute("name"); !name.empty())
            title.name = name;
        title.chapters->SetFrameRate(ReadChapterRate(element, path));
        // A project may hold thousands: the first few that are left out are named, and the others counted.
        int leftOut = 0;
        for (const LXmlNode* point : element.Children("ChapterPoint")) {
            const std::optional<int64_t> time = title.chapters->ParseFrameTime(point->text);
            // A point at or after the end starts no chapter on the disc; an unknown length judges none.
            const bool pastTheEnd = time && title.durationMs > 0 && *time >= title.durationMs;
            const bool full =
                time && title.chapters->GetCount() == LChapterList::kMaxPoints && !title.chapters->Contains(*time);
            if (time && !pastTheEnd && !full)
                title.chapters->InsertSorted(*time);
            else if (++leftOut <= kMostNamed)
                m_messages.LogSkipped(FormatString("the chapter point \"%s\" of %s", point->text, path),
                                      !time        ? std::string("not a time of the form 0:00:00.00")
                                      : pastTheEnd ? FormatString("past the end of the video (%s)",
                                                                  title.chapters->FormatTimeFrames(title.durationMs))
                                                   : FormatString("a title has at most %d", LChapterList::kMaxPoints));
        }
        if (leftOut > kMostNamed)
            m_messages.Log(
                FormatString("Skipped %d more chapter points of %s", leftOut - kMostNamed, m_messages.Name(path)));
        m_compilation.ReplaceTitle(m_compilation.RowCount() - 1, std::move(title));
        return result;
    }

    // Projects that do not say the rate of their chapter points were written at 25 frames a second, unless a point
    // has a frame that cannot be of that rate: then they are of the video's own.
    double ReadChapterRate(const LXmlNode& element, const std::string& path)
    {
        if (const std::optional<double> rate = StringToDouble(element.GetAttribute(kChapterRateAttribute));
            rate && *rate >= kLowestChapterRate && *rate <= kHighestChapterRate)
            return *rate;
        const LChapterList atOldRate;
        const std::vector<const LXmlNode*> points = element.Children("ChapterPoint");
        const bool fitsOldRate = std::ranges::all_of(points, [&](const LXmlNode* point) {
            return atOldRate.ParseFrameTime(point->text) ||
                   !LChapterList(kHighestChapterRate).ParseFrameTime(point->text);
        });
        if (fitsOldRate)
            return LChapterList::kDefaultFrameRate;
        const double own = OpenVideoSource(m_task, path).GetFrameRate();
        return own > LChapterList::kDefaultFrameRate ? own : LChapterList::kDefaultFrameRate;
    }

    void ReadFolderTree(const LXmlNode& element, LFileSystemNode& folder)
    {
        for (const LXmlNode& child : element.children) {
            if (m_counts.stopped)
                return;
            if (child.name == "File") {
                Count(ReadFile(child, folder), std::string(child.text));
            } else if (child.name == "Folder") {
                std::string name = RepairEntryName(child.text, "Folder");
                if (LFileSystemNode* added = m_compilation.AddFolder(folder, name))
                    ReadFolderTree(child, *added);
                else
                    LeaveOutFolder(child, folder, name);
            }
        }
    }

    // A folder that cannot be added, as one of more names of one kind than can be numbered, takes the files in it
    // along: they count as missing, and the folder is named with their number.
    void LeaveOutFolder(const LXmlNode& element, const LFileSystemNode& parent, const std::string& name)
    {
        const int files = CountFiles(element);
        m_counts.missing += files;
        if (!m_messages.IsQuiet())
            return;
        if (m_foldersNamed == kMostNamed) {
            ++m_foldersUnnamed;
            return;
        }
        ++m_foldersNamed;
        std::string path = name;
        for (const LFileSystemNode* above = &parent; above->Parent(); above = above->Parent())
            path = above->Name() + "/" + path;
        constexpr std::string_view kReason = "there are too many folders of this name";
        m_messages.LogSkipped(FormatString("the folder %s of the project", path),
                              files == 0 ? std::string(kReason)
                              : files == 1
                                  ? FormatString("%s, so the file in it is left out too", kReason)
                                  : FormatString("%s, so the %d files in it are left out too", kReason, files));
    }

    static int CountFiles(const LXmlNode& element)
    {
        int count = 0;
        for (const LXmlNode& child : element.children)
            count += child.name == "File" ? 1 : child.name == "Folder" ? CountFiles(child) : 0;
        return count;
    }

    AddResult ReadFile(const LXmlNode& element, LFileSystemNode& folder)
    {
        const std::string path(element.text);
        const std::optional<FileInfo> info = path.empty() ? std::nullopt : GetFileInfo(path);
        if (!info || info->kind != FileInfo::Kind::Regular)
            return AddResult::Skipped;
        auto node = std::make_unique<LFileSystemNode>(path, false, info->size, info->modified);
        node->SetName(RepairEntryName(element.GetAttribute("name"), node->Name()));
        return m_compilation.AddNode(folder, std::move(node)) ? AddResult::Added : AddResult::Skipped;
    }

    LTaskContext& m_task;
    Compilation& m_compilation;
    Adder& m_adder;
    Messages& m_messages;
    ProjectCounts m_counts;
    size_t m_refusedTold = m_adder.RefusedFileCount();
    int m_skippedNamed = 0;
    int m_skippedUnnamed = 0;
    int m_foldersNamed = 0;
    int m_foldersUnnamed = 0;
};

} // namespace

LXmlNode WriteProject(const Compilation& compilation, bool ownOnly)
{
    LXmlNode root{std::string(kRootElement)};
    root.SetAttribute("type", IntToString(int(compilation.Type())));
    if (compilation.Kind() != DiscKind::Audio && (!ownOnly || compilation.HasProjectLabel()))
        root.AddChild("DiskLabel", compilation.Label());
    switch (compilation.Kind()) {
    case DiscKind::Audio:
        WriteTracks(compilation, root, ownOnly);
        break;
    case DiscKind::Video:
        WriteTitles(compilation, root);
        break;
    case DiscKind::Data:
        WriteFolderTree(compilation.Tree().GetRoot(), root);
        break;
    }
    return root;
}

XmlKeep GetProjectReading()
{
    static const std::vector<XmlChildLimit> elements = [] {
        std::vector<XmlChildLimit> all(std::begin(kProjectElements), std::end(kProjectElements));
        all.insert(all.end(), std::begin(kProjectTemplateElements), std::end(kProjectTemplateElements));
        all.insert(all.end(), std::begin(kTemplateElements), std::end(kTemplateElements));
        return all;
    }();
    return {.limits = elements, .onlyLimited = true};
}

std::optional<CompilationType> GetProjectType(const LXmlNode& document)
{
    // A project without the attribute is an audio CD, as the first ones were; an empty one names no type at all.
    const std::string text = document.GetAttribute("type", "0");
    if (document.name != kRootElement || text.empty() || !std::all_of(text.begin(), text.end(), IsDigit))
        return std::nullopt;
    const int number = ParseInt(text);
    if (number == kOtherDataCdNumber || number == kOtherDataDvdNumber)
        return number == kOtherDataCdNumber ? CompilationType::DataCdIso : CompilationType::DataDvdIso;
    const auto type = static_cast<CompilationType>(number);
    return IsCompilableType(type) ? std::optional(type) : std::nullopt;
}

ProjectCounts ReadProject(LTaskContext& task, LXmlNode document, Compilation& compilation, Adder& adder,
                          Messages& messages)
{
    const ProjectCounts counts = ProjectReader(task, compilation, adder, messages).Read(document);
    if (compilation.Kind() == DiscKind::Video && !counts.stopped) {
        const ProjectMenu menu = ReadProjectMenuTemplate(std::move(document));
        compilation.SetMenuType(int(menu.type));
        if (!menu.problem.empty())
            messages.ShowError(FormatString("The menu template of this project could not be copied: %s. Please choose "
                                            "a different menu template.",
                                            menu.problem),
                               "Template Not Copied");
        else if (menu.unavailable)
            messages.ShowError("Please choose a different menu template.", "Template Doesn't Exist");
    }
    return counts;
}

} // namespace tolvane
