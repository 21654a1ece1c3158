#include "app/compilation/adder.h"
#include "app/compilation/audio_preparation.h"
#include "app/compilation/mp3_conversions.h"
#include "app/compilation/video_titles.h"
#include "audio/readers/wavpack_reader.h"
#include "audio/sources/sound_time.h"
#include "audio/tags/sound_metadata.h"
#include "base/path.h"
#include "burn/compilation_type.h"
#include "burn/device/cd_format.h"
#include "codec/ffmpeg.h"
#include "gui/core/drag_drop.h"
#include "video/input/open_media.h"
#include "video/input/video_index.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr std::string_view kDoNotTellAgain = "Do not tell me this again";
constexpr std::string_view kUnsupportedFile = "Unsupported file for this disk type";
constexpr std::string_view kTrackSound = "the sound of a track";

// Many programs tag every file that they make with their own name, so a file may have tags but no title.
void ReadTags(LTaskContext& task, const std::string& path, LAudioCDTrack& track)
{
    LSoundMetadata tags;
    ReadSoundFileTags(tags, path, task);
    track.title = tags.Get(kTagTitle);
    if (track.title.empty())
        track.title = GetFileTitle(path);
    track.performer = tags.Get(kTagArtist);
    track.genre = tags.Get(kTagGenre);
}

// Whether the sound fills the sectors of the shortest track that a CD allows, once it is at the rate of a CD.
bool FillsShortestTrack(const LSoundSource& source)
{
    const int rate = source->GetSampleRate();
    if (rate <= 0)
        return false;
    const int64_t frames = (source->GetLength() * kCdSampleRate + rate - 1) / rate;
    return (frames + cd::kFramesPerSector - 1) / cd::kFramesPerSector >= cd::kShortestTrack;
}

// A track keeps the length that its sound decodes to, so that it joins the next without silence. Only one shorter
// than a CD allows is made longer: the sound of a video may be shorter than the file says, or not yet known.
void MeasureTrack(TrackItem& item)
{
    item.durationMs = item.track.source->GetLengthMs();
    if (FillsShortestTrack(item.track.source) || HasAudioExtension(item.path))
        return;
    if (const int64_t probedMs = ProbeMediaFile(item.path); probedMs > 0) {
        item.durationMs = std::max(probedMs, kShortestTrackMs);
        item.track.lengthOverride = MillisecondsToFrames(item.durationMs, kCdSampleRate);
    }
}

// A list, a playlist or an index names the files that hold the media, and is refused as what it is: no codec is
// missing for it. `what` is what a source must hold itself.
std::optional<std::string> DescribeListOfFiles(const Messages& messages, const std::string& path, std::string_view what)
{
    const std::optional<std::string_view> kind = DescribeFileThatNamesFiles(path);
    if (!kind)
        return std::nullopt;
    return FormatString("The file %s is %s, which names other files: %s reads %s from one file that holds it itself.",
                        messages.Name(path), *kind, kProductTitle, what);
}

} // namespace

// What is left of the most that any CD holds, for sound that has to be rendered before it can be read; or of what the
// disc that it is to be burned to holds, as the burn measures it.
SoundRoom Adder::RoomForTrack(CompilationType type, bool besideTracks) const
{
    if (IsMp3Disc(type))
        return RoomOnMp3Disc(GetCompilationMediaClass(type), ReadMp3EncoderSettings(),
                             besideTracks ? m_compilation.TotalBytes() : 0);
    if (type != CompilationType::AudioCd)
        return {};
    if (const std::optional<DiscTarget> target =
            besideTracks && m_hooks.burnTarget ? m_hooks.burnTarget() : std::nullopt;
        target && ComputeDiscFigures(m_compilation, *target).measuresLoadedDisc) {
        const auto figures = [this, target = *target](int64_t lengthMs) {
            return ComputeDiscFigures(m_compilation, target, lengthMs);
        };
        // The figures count a track as the shortest that a CD allows at least.
        const DiscFigures shortest = figures(kShortestTrackMs);
        const int64_t longestMs = shortest.overCapacity ? 0 : kShortestTrackMs + shortest.spareMs;
        const auto describe = [figures, type,
                               capacity = std::string(Trim(shortest.capacity))](std::optional<int64_t> lengthMs) {
            return (lengthMs ? DescribeExcess(figures(*lengthMs), type)
                             : FormatString("The tracks are longer than a CD holds (%s)", capacity)) +
                   std::string(kNothingWritten);
        };
        return {.longestMs = longestMs, .holder = "a CD", .describeExcess = describe};
    }
    int64_t takenMs = 0;
    for (const TrackItem& item : m_compilation.Tracks())
        takenMs += besideTracks ? item.durationMs : 0;
    const int64_t mostMs = int64_t{cd::kMostAudioSectors} * 1000 / cd::kSectorsPerSecond;
    return {.longestMs = std::max<int64_t>(mostMs - takenMs, 0),
            .holder = takenMs == 0 ? "a CD" : "a CD beside the tracks before it"};
}

AddResult Adder::AddAudioTrack(LTaskContext& task, const std::string& path, size_t row)
{
    task.StopIndeterminateProgress();
    TrackItem item;
    if (const AddResult result = MakeTrack(task, path, m_compilation.Type(), item, true); result != AddResult::Added)
        return result;
    if (m_compilation.Type() == CompilationType::AudioCd && m_compilation.RowCount() >= kMaxAudioCdTracks) {
        constexpr std::string_view kText =
            "You have exceeded the maximum number of tracks for an audio CD (99). Please review your list.";
        // The adding stops here, so the line speaks for the files that follow as well.
        if (m_messages.IsQuiet())
            Skip(path, "an audio CD holds 99 tracks at most, so this file is left out, and so is every file after it "
                       "in the same list or folder");
        else
            m_messages.ShowError(kText);
        return AddResult::Stop;
    }
    m_compilation.InsertTrack(row, std::move(item));
    return AddResult::Added;
}

AddResult Adder::MakeTrack(LTaskContext& task, const std::string& path, CompilationType type, TrackItem& item,
                           bool besideTracks)
{
    if (HasNonMediaExtension(path)) {
        if (m_messages.IsQuiet())
            Skip(path, kUnsupportedFile);
        return AddResult::Skipped;
    }

    item.track.path = path;
    const SoundRoom room = RoomForTrack(type, besideTracks);
    if (IsMp3Disc(type) && !HasExtension(path, ".mp3")) {
        std::string why;
        const std::optional<ConversionResult> ahead =
            m_conversions ? m_conversions->Take(m_messages, task, path, item.track.path, &item.lostMs, &why)
                          : std::nullopt;
        const ConversionResult result = ahead ? *ahead
                                              : ConvertToMp3(m_messages, task, path, m_compilation.ConversionFolder(),
                                                             item.track.path, &item.lostMs, &why, room);
        if (result == ConversionResult::Cancelled || result == ConversionResult::CannotStore)
            return AddResult::Stop;
        if (result == ConversionResult::Damaged)
            return RefuseDamaged(path, why.empty() ? kFailedSoundChecks : why);
        if (result == ConversionResult::BadInput && !why.empty())
            return WarnAndSkip(FormatString("The file %s cannot be burned: %s.", m_messages.Name(path), why));
        if (result == ConversionResult::BadInput) {
            // A switch from a data disc runs quiet: its files that are no sound are dropped without a box for each.
            if (m_messages.IsQuiet()) {
                Skip(path, "cannot be converted to MP3");
                return AddResult::Skipped;
            }
            ++m_toldLeftOut;
            m_messages.ShowError(DescribeListOfFiles(m_messages, path, kTrackSound)
                                     .value_or(FormatString("Unable to convert %s to MP3", m_messages.Name(path))),
                                 "Conversion error");
            return AddResult::Skipped;
        }
    }

    const TaskResult result = OpenTrackSource(task, item.track.path, item.track.source, &item.fileChannels, room);
    if (result == TaskResult::Cancelled)
        return AddResult::Stop;
    const std::string why = result == TaskResult::Failed ? item.track.source->GetStateText() : std::string();
    if (result == TaskResult::Failed && item.track.source->GetState() == SoundState::TooLong && room.describeExcess) {
        // As the burn itself would say, which is refused.
        ++m_refusedFiles;
        ++m_toldLeftOut;
        m_messages.Log(why);
        return AddResult::Skipped;
    }
    if (result == TaskResult::Failed && IsFoundDamaged(item.track.source))
        return RefuseDamaged(path, why.empty() ? kFailedSoundChecks : why);
    if (!why.empty())
        return WarnAndSkip(FormatString("The file %s cannot be burned: %s.", m_messages.Name(path), why));
    // The sheet and the log of a rip beside its tracks are no sound, for which no codec is missing.
    if (result == TaskResult::Failed && HasAnyExtension(path, {".cue", ".log"})) {
        if (m_messages.IsQuiet())
            Skip(path, kUnsupportedFile);
        return AddResult::Skipped;
    }
    if (result == TaskResult::Failed)
        return WarnAndSkip(DescribeListOfFiles(m_messages, path, kTrackSound)
                               .value_or(FormatString("The file %s cannot be opened as an audio file. Either you are "
                                                      "missing an audio codec on your system, the file is copyright "
                                                      "(DRM) protected, or the file is of a type unsupported by "
                                                      "Tolvane Disc Burning.",
                                                      m_messages.Name(path))));

    item.name = GetFileTitle(path);
    item.path = path;
    item.roundedSize = GetRoundedFileSize(item.track.path);
    ReadTags(task, path, item.track);
    if (task.IsCancelled())
        return AddResult::Stop;
    MeasureTrack(item);
    return AddResult::Added;
}

AddResult Adder::AddVideoFile(LTaskContext& task, const std::string& path)
{
    if (HasNonMediaExtension(path))
        return WarnAndSkip(FormatString("Only video files can be added to a %s, file \"%s\" skipped.",
                                        GetCompilationTypeName(m_compilation.Type()), m_messages.Name(path)));
    if (HasCommonAudioExtension(path))
        return AddAudioToVideoDisc(task, path);

    int64_t durationMs = 0;
    if (!HasAnyExtension(path, {".ifo", ".bup"})) {
        task.SetStatusText("Calculating video duration...");
        VideoIndex index;
        if (IndexVideoFile(task, path, index) == TaskResult::Cancelled)
            return AddResult::Stop;
        task.SetStatusText("Adding Files");
        durationMs = index.durationMs > 0 ? index.durationMs : MeasureVideoFile(task, path).value_or(-1);
        if (durationMs <= 0 && OpenVideoSource(task, path).GetError() == VideoError::Damaged)
            return RefuseDamaged(path, "the index of its pictures cannot be read");
    }
    if (durationMs <= 0)
        return WarnAndSkip(
            DescribeListOfFiles(m_messages, path, "a video")
                .value_or(FormatString("This does not appear to be a valid video file: %s", m_messages.Name(path))),
            "Adding Video File");

    m_compilation.AppendTitle(
        {.name = GetFileTitle(path), .path = path, .durationMs = durationMs, .chapters = MakeSingleChapter()});
    return AddResult::Added;
}

AddResult Adder::AddAudioToVideoDisc(LTaskContext& task, const std::string& path)
{
    // The disc is named as the user chose it: a Video DVD or a Video Blu-ray.
    const std::string_view disc = GetCompilationTypeName(m_compilation.Type());
    const std::string skipped =
        FormatString("Audio files cannot be added to a %s, file \"%s\" skipped.", disc, m_messages.Name(path));
    if (m_noMoreCodecWarnings)
        return AddResult::Skipped;
    if (m_movingForUser || m_messages.IsHidden() || !m_hooks.switchToAudio)
        return m_messages.Confirm({.text = skipped, .buttons = {"Continue", "Skip"}}) ? AddResult::Skipped
                                                                                      : AddResult::Stop;

    const Question question{
        .text = FormatString("Audio files cannot be added to a %s, file \"%s\", change to an Audio Disk or skip?", disc,
                             m_messages.Name(path)),
        .buttons = {"Change to Audio", "Skip"},
    };
    if (m_messages.Ask(question, kDoNotTellAgain, m_noMoreCodecWarnings) == Answer::First)
        m_hooks.switchToAudio();
    return m_compilation.Kind() == DiscKind::Audio ? AddAudioTrack(task, path) : AddResult::Skipped;
}

AddResult Adder::WarnAndSkip(std::string text, std::string_view title)
{
    ++m_toldLeftOut;
    if (m_messages.IsQuiet())
        m_messages.Log(text);
    if (m_messages.IsQuiet() || m_noMoreCodecWarnings)
        return AddResult::Skipped;
    const Question question{.text = std::move(text),
                            .title = std::string(title),
                            .buttons = {"Continue", "Cancel"},
                            .escape = Answer::Second};
    const Answer answer = m_messages.Ask(question, kDoNotTellAgain, m_noMoreCodecWarnings);
    return answer == Answer::First ? AddResult::Skipped : AddResult::Stop;
}

// Told even where other warnings are no longer wanted: a file that the user chose is missing from the disc.
AddResult Adder::RefuseDamaged(const std::string& path, std::string_view damage)
{
    ++m_refusedFiles;
    ++m_toldLeftOut;
    const std::string correction = HasExtension(path, ".wv") ? FindDamagedCorrectionFile(path) : std::string();
    // A hidden run burns no disc without a file that its line names.
    const std::string_view outcome = m_messages.IsHidden() ? "so this command line fails and nothing is written"
                                     : correction.empty()  ? "so it is left out"
                                                           : "so that track is left out";
    std::string text =
        correction.empty()
            ? FormatString("The file %s is damaged, %s: %s.", m_messages.Name(path), outcome, damage)
            : FormatString("The file %s, which makes %s whole, is damaged, %s: its sound fails the checks that its "
                           "format carries.",
                           m_messages.Name(correction), m_messages.Name(path), outcome);
    if (m_messages.IsQuiet()) {
        m_messages.Log(text);
        return AddResult::Skipped;
    }
    const Answer answer = m_messages.Ask({.text = std::move(text),
                                          .title = "Damaged File",
                                          .buttons = {"Continue", "Cancel"},
                                          .escape = Answer::Second,
                                          .style = AlertStyle::Warning});
    return answer == Answer::First ? AddResult::Skipped : AddResult::Stop;
}

// Files without a header need their format stated, once for each of the two kinds. Returns the paths to go on with.
LStringList Adder::AskRawAudioOptions(const LStringList& paths)
{
    bool voxKnown = m_messages.IsQuiet() || !m_hooks.askRawAudioOptions;
    bool rawKnown = voxKnown;
    LStringList wanted;
    for (const std::string& path : paths) {
        if (const bool isVox = HasExtension(path, ".vox"); isVox || HasAnyExtension(path, {".raw", ".snd"})) {
            bool& known = isVox ? voxKnown : rawKnown;
            known = known || m_hooks.askRawAudioOptions(isVox);
            if (!known)
                continue;
        }
        wanted.push_back(path);
    }
    return wanted;
}

// Each audio file either turns the disc into an audio disc or is taken off the list. False when nothing is left.
bool Adder::SettleAudioOnVideoDisc(LStringList& paths)
{
    std::erase_if(paths, [this](const std::string& path) {
        if (m_compilation.Kind() != DiscKind::Video || !HasAudioExtension(path) || !m_hooks.switchToAudio ||
            (HasVideoExtension(path) && !HasCommonAudioExtension(path)))
            return false;
        if (m_messages.Confirm({
                .text = FormatString("%s\n\nThis is an audio file but currently Tolvane is set to create a Video Disc. "
                                     "Change to an Audio Disk?",
                                     m_messages.Name(GetFileName(path))),
                .title = "Audio File",
                .buttons = {"Change to Audio", "Ignore this file"},
            }))
            m_hooks.switchToAudio();
        return m_compilation.Kind() == DiscKind::Video;
    });
    return !paths.empty();
}

AddResult Adder::AddDroppedTracks(LTaskContext& task, LStringList paths)
{
    SortNaturally(paths);
    std::stable_partition(paths.begin(), paths.end(), IsFolder);
    LStringList files;
    for (const std::string& path : paths)
        CollectDroppedTracks(path, files);

    task.StopIndeterminateProgress();
    const ConversionsAhead ahead(*this, files, m_compilation.Type());
    const double share = 1.0 / double(files.size());
    size_t row = 0;
    for (size_t index = 0; index < files.size(); ++index) {
        task.SetStatusText(FormatString("Converting %s...", files[index]));
        LSubTaskContext step(task, double(index) * share, share);
        const AddResult result = task.IsCancelled() ? AddResult::Stop : AddAudioTrack(step, files[index], row);
        if (result == AddResult::Stop)
            return result;
        row += result == AddResult::Added;
        step.SetProgress(1);
    }
    return AddResult::Added;
}

void Adder::CollectDroppedTracks(const std::string& path, LStringList& files)
{
    const std::optional<SourceFile> file = Examine(path);
    if (!file)
        return;
    if (!file->IsFolder()) {
        if (IsKnownMediaExtension(GetFileExtension(path)) && !HasNonMediaExtension(path))
            files.push_back(path);
        else
            Skip(path, kUnsupportedFile);
        return;
    }
    VisitFolder(*file, [&](LStringList names) {
        const LStringList all = names;
        std::erase_if(names, [&](const std::string& name) {
            return IsHiddenFromMediaDiscs(name) || IsCorrectionFileBeside(name, all);
        });
        SortNaturally(names);
        for (const std::string& name : names)
            CollectDroppedTracks(PathCombine(path, name), files);
    });
}

} // namespace tolvane
