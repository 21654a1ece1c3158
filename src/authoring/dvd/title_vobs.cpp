/*
 * Encodes a title's clips into its VOB files and then completes their NAV packs. EncodeTitleVobs
 * runs the encoding, in one pass or two, which also collects the chapter points. FinishTitleVobs
 * reopens the files, builds the VOBU table from the packs, divides it into cells at the chapters
 * and writes the packs back. The order is fixed: the cells need the whole table, and the packs
 * need the cells. Notes for the user gather in the TitleSetPlan on the way.
 */
#include "authoring/dvd/title_vobs.h"

#include "authoring/dvd/nav_pack.h"
#include "authoring/model/movie_manager.h"
#include "base/file.h"
#include "base/file_system.h"
#include "base/path.h"
#include "video/input/clip_sequence.h"
#include "video/output/movie_export.h"
#include "video/output/picture_rules.h"

#include <fcntl.h>

namespace tolvane::dvd {
namespace {

constexpr int kSampleRate = 48000;
constexpr int kChannels = 2;
// A title's parts are numbered with a single digit, from 1 to 9.
constexpr int kMaxParts = 9;

using Pack = std::array<uint8_t, kSectorBytes>;

// The files of one title, in which only the NAV packs are ever read and written.
class TitleParts {
public:
    TitleParts(std::string folder, int titleSet) : m_folder(std::move(folder)), m_titleSet(titleSet) {}

    std::string GetPath(int part) const
    {
        return PathCombine(m_folder, FormatString(kTitleVobPattern, m_titleSet, part));
    }

    bool Open()
    {
        // Parts are numbered without gaps, so the first missing file ends the search.
        for (int part = 1; FileExists(GetPath(part)); ++part) {
            if (!m_files.emplace_back(open(GetPath(part).c_str(), O_RDWR | O_CLOEXEC)))
                return false;
        }
        return GetCount() > 0 && GetCount() <= kMaxParts;
    }

    // A write error may show only when the file is closed, so the result must not be ignored.
    bool Close()
    {
        return std::all_of(m_files.begin(), m_files.end(), [](Descriptor& file) { return file.Close(); });
    }

    int GetCount() const { return int(m_files.size()); }

    bool Read(int part, int64_t offset, Pack& pack) const
    {
        // Parts count from 1. A pack that is cut short by the end of the file counts as a failure.
        return ReadAllAt(m_files[size_t(part - 1)].Get(), uint64_t(offset), pack) == pack.size();
    }

    bool Write(int part, int64_t offset, const Pack& pack) const
    {
        return WriteAllAt(m_files[size_t(part - 1)].Get(), uint64_t(offset), pack);
    }

private:
    std::string m_folder;
    int m_titleSet;
    std::vector<Descriptor> m_files;
};

// Hops from NAV pack to NAV pack. False unless the VOBUs fill the files exactly.
bool ScanVobNavPacks(const TitleParts& parts, VobuTable& vobus)
{
    for (int part = 1; part <= parts.GetCount(); ++part) {
        const auto size = int64_t(GetFileSize(parts.GetPath(part)).value_or(0));
        int64_t offset = 0;
        while (offset < size) {
            Pack pack;
            std::optional<VobuEntry> vobu = parts.Read(part, offset, pack) ? ReadNavPack(pack) : std::nullopt;
            if (!vobu)
                return false;
            vobu->partNumber = part;
            vobu->fileOffset = offset;
            // Sectors run on through all the parts: after VOBUs of 100 and 50 sectors the third is
            // at 150, even when it opens the next file, where its fileOffset is 0.
            vobu->sector = GetEndSector(vobus);
            // Each VOBU lasts until the next one starts, which leaves no gaps for the search by
            // time in the NAV packs. Only the last keeps the end time that was read.
            if (!vobus.empty())
                vobus.back().endTime = vobu->startTime;
            vobus.push_back(*vobu);
            offset += int64_t(vobu->length * kSectorBytes);
        }
        // The last VOBU claims more sectors than the file has, so the file is incomplete.
        if (offset != size)
            return false;
    }
    return !vobus.empty();
}

TaskResult UpdateVobNavPacks(LTaskContext& task, const TitleParts& parts, const TitleSetPlan& plan,
                             const DvdPictureFormat& format)
{
    task.SetStatusText("Updating VOB NAV Packs");
    size_t done = 0;
    for (const Cell cell : BuildCellsFromVobus(plan.vobus)) {
        // A title has no menu, so the packs get no highlights.
        const NavContext context{.format = format, .vob = plan.vobus, .cell = cell, .hasAudio = plan.hasAudio};
        for (size_t i = 0; i < cell.size(); ++i) {
            if (task.IsCancelled())
                return TaskResult::Cancelled;
            Pack pack;
            if (!parts.Read(cell[i].partNumber, cell[i].fileOffset, pack))
                return TaskResult::Failed;
            CompleteNavPack(pack, context, i);
            if (!parts.Write(cell[i].partNumber, cell[i].fileOffset, pack))
                return TaskResult::Failed;
            task.SetProgress(double(++done) / double(plan.vobus.size()));
        }
    }
    return TaskResult::Done;
}

// Joins the title's clips, and gathers their chapter points on the way.
TaskResult EncodeVideoSegmentToVob(LTaskContext& task, DvdPgcBase& title, const std::string& path,
                                   const LVideoOutputSettings& settings, LChapterList& chapters, TitleSetPlan& plan,
                                   const std::string& status)
{
    const AllocationWatch encoding;
    task.SetStatusText(status);
    task.SetProgress(0);

    std::vector<LClipSequenceItem> clips;
    SubtitleTracks subtitles;
    for (const DvdSegment& segment : title.segments) {
        clips.emplace_back(segment.path);
        if (segment.subtitles)
            AddMissingSubtitleTracks(subtitles, *segment.subtitles);
    }
    SegmentMarksCollector marks(title.segments, chapters, &subtitles);
    size_t clipsStarted = 0;
    // Each clip's points are known as it begins, and the encoder begins a VOBU at each.
    const auto chapterStarts = std::make_shared<ChapterStarts>();
    const auto collectMarks = [&](int64_t startMs) {
        ++clipsStarted;
        marks.Collect(startMs);
        // The whole list is passed on each time, so points of earlier clips are added again.
        for (const int64_t point : chapters.GetItems())
            chapterStarts->Add(point);
    };

    // Several clips meet in the disc's own format. A single one is left to the export, which scales only the frames
    // that it keeps.
    const auto fit = [&](const LVideoSource& clip) {
        return title.segments.size() > 1 ? FitPictures(clip, GetDvdPictureRules(settings.vob)) : clip;
    };
    // The callback refers to the locals above and runs while the sequence is being read, so those
    // have to be declared before it and outlive it.
    const MediaSources joined = CreateClipSequence(task, std::move(clips), kSampleRate, kChannels, collectMarks, fit);

    const auto fail = [&] {
        // A clip whose sound is lost from some point on is named, or else the one that was playing.
        const std::vector<ClipLoss> losses = GetClipLosses(joined);
        const auto soundCut = std::ranges::find_if(losses, &ClipLoss::soundCutShort);
        // Counts from 1, so that 0 can mean that no clip had started. If the third clip lost its
        // sound, the index 2 becomes 3 and names segments[2].
        const size_t named = soundCut != losses.end() ? size_t(soundCut - losses.begin()) + 1 : clipsStarted;
        const std::string started = named > 0 ? title.segments[named - 1].path : std::string();
        return ReportEncodingFailure(task, encoding, GetFolderPath(path), joined.video.GetError(), started,
                                     soundCut != losses.end());
    };
    TranscodeParams job{.source = joined.video, .audio = joined.audio};
    job.stopAudioAtVideoEnd = job.waitForFrames = true;
    // The caller's settings stay as they are; only this copy carries the chapter starts, which
    // fill up while the encoder is already running.
    LVideoOutputSettings withChapters = settings;
    withChapters.chapterStarts = chapterStarts;
    if (!ExportMovieWithAudio(task, job, path, withChapters, {.subtitleTracks = &subtitles}))
        return fail();
    plan.subtitleCount = int(subtitles.size());
    const TaskResult result = TranscodeVideo(task, job, status);
    // With two passes this function runs twice for the same plan, and without this the notes of
    // the first pass would appear again.
    plan.notes.clear();
    if (result == TaskResult::Failed)
        return fail();
    // A cancelled run gets here too; its notes are gathered and Cancelled is returned.
    const std::vector<ClipLoss> losses = GetClipLosses(joined);
    for (size_t clip = 0; clip < losses.size() && clip < title.segments.size(); ++clip) {
        if (std::string note = DescribeDamage(title.segments[clip].path, losses[clip].pictureMs, losses[clip].soundMs);
            !note.empty())
            plan.notes.push_back(std::move(note));
    }
    for (const int64_t point : marks.GetDroppedPoints())
        plan.notes.push_back(DescribeDroppedChapterPoint(point, settings.vob.number, "DVD"));
    return result;
}

// A first pass can only measure the pictures: what it gathers besides is gathered again by the second.
TaskResult EncodeTitleVideo(LTaskContext& task, DvdPgcBase& title, const std::string& path,
                            LVideoOutputSettings settings, LChapterList& chapters, TitleSetPlan& plan)
{
    const std::string status = FormatString("Encoding Title %d", settings.vob.number);
    if (!settings.vob.twoPass)
        return EncodeVideoSegmentToVob(task, title, path, settings, chapters, plan, status);

    // The copies of the settings share this log, so what the first pass records reaches the
    // second.
    settings.vob.passLog = std::make_shared<TwoPassLog>();
    // The first pass collects into a copy; otherwise the second would insert the same chapter
    // points into a list that already has them.
    LChapterList firstPassChapters = chapters;
    const TaskResult result = EncodeVideoSegmentToVob(task, title, path, settings, firstPassChapters, plan,
                                                      FormatString("Analysing Title %d", settings.vob.number));
    if (result != TaskResult::Done)
        return result;
    settings.vob.passLog->secondPass = true;
    return EncodeVideoSegmentToVob(task, title, path, settings, chapters, plan, status);
}

TaskResult FinishTitleVobs(LTaskContext& task, TitleParts& parts, const LChapterList& chapters,
                           const DvdPictureFormat& format, int number, TitleSetPlan& plan)
{
    if (!parts.Open() || !ScanVobNavPacks(parts, plan.vobus))
        return TaskResult::Failed;
    // Sets the cell numbers from which UpdateVobNavPacks builds its cells, so it has to come
    // first.
    for (const MergedChapterPoint& point : AssignCells(plan.vobus, chapters))
        plan.notes.push_back(DescribeMergedChapterPoint(point, number));
    // One VOBU with audio is enough; the others are then marked as having none.
    plan.hasAudio = std::any_of(plan.vobus.begin(), plan.vobus.end(),
                                [](const VobuEntry& vobu) { return vobu.firstAudioPack > 0; });
    const TaskResult result = UpdateVobNavPacks(task, parts, plan, format);
    // The files are closed whatever the update returned, and a failed close outweighs even a
    // cancellation.
    return parts.Close() ? result : TaskResult::Failed;
}

} // namespace

std::vector<MergedChapterPoint> AssignCells(VobuTable& vobus, const LChapterList& chapters)
{
    if (vobus.empty())
        return {};
    const int64_t start = vobus.front().startTime;
    std::vector<int64_t> startsMs;
    // Chapter points count from the start of the title in milliseconds, while the VOBUs' clock may
    // begin elsewhere, so the first start time is taken off.
    for (const VobuEntry& vobu : vobus)
        startsMs.push_back((vobu.startTime - start) / kTicksPerMs);
    const int64_t lengthMs = (vobus.back().endTime - start) / kTicksPerMs;
    ChapterPlacement placement = PlaceChapters(startsMs, lengthMs, chapters.GetItems());
    int cellId = 1;
    // The number rises at each VOBU that opens a further chapter: flags of no, no, yes, no give
    // the cells 1, 1, 2, 2.
    for (size_t i = 0; i < vobus.size(); ++i)
        vobus[i].cellId = cellId += placement.opensChapter[i] ? 1 : 0;
    // A member of a local is not moved on return by itself, hence the explicit move.
    return std::move(placement.merged);
}

TaskResult EncodeTitleVobs(LTaskContext& task, DvdPgcBase& title, int number, const std::string& folder,
                           LVideoOutputSettings settings, TitleSetPlan& plan)
{
    // The number and the mask give the encoder the same file names that TitleParts later looks
    // for.
    settings.vob.number = number;
    settings.vob.mask = kTitleVobPattern;
    TitleParts parts(folder, number);
    LChapterList chapters;
    chapters.InsertSorted(0); // counts among the 99
    const AllocationWatch encoding;

    // The encoding says why it fails.
    if (const TaskResult result = EncodeTitleVideo(task, title, parts.GetPath(1), settings, chapters, plan);
        result != TaskResult::Done)
        return result;
    const TaskResult result = FinishTitleVobs(task, parts, chapters, DvdPictureFormat::Of(settings), number, plan);
    return result == TaskResult::Failed ? ReportEncodingFailure(task, encoding, folder) : result;
}

} // namespace tolvane::dvd
