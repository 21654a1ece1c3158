// Copying a disc by way of temporary files, so that one drive is enough.
#include "app/app_settings.h"
#include "app/compilation/disc_figures.h"
#include "app/compilation/image_prompts.h"
#include "app/dialogs/burn_dialog.h"
#include "app/jobs/disc_jobs.h"
#include "app/jobs/job_steps.h"
#include "app/work_folders.h"
#include "audio/effects/sound_tasks.h"
#include "audio/readers/wav_reader.h"
#include "audio/sources/sample_conversion.h"
#include "audio/sources/sound_source.h"
#include "audio/writers/wav_writer.h"
#include "base/path.h"
#include "base/settings.h"
#include "base/time_text.h"
#include "burn/device/audio_cd_source.h"
#include "burn/device/burner_list.h"
#include "burn/device/cd_format.h"
#include "burn/fs/sector_source.h"
#include "burn/fs/volume_size.h"
#include "burn/jobs/audio_cd_job.h"
#include "burn/jobs/disc_file_job.h"

#include <set>

namespace tolvane {
namespace {

bool HasRoom(Messages& messages, const TemporaryFolder& folder, uint64_t bytes)
{
    return CheckFreeSpace(messages, false, bytes, folder ? folder.Path() : GetTempFolder()) == SpaceCheck::Enough;
}

uint8_t GetFirstLanguage(const DiscInfo& disc)
{
    const std::vector<uint8_t> languages = disc.GetCdTextLanguages();
    return languages.empty() ? 0 : languages.front();
}

// The tracks whose pause before them, or whose index points, their sub-channel could not tell.
struct UnreadSubChannel {
    std::set<int> pauses;
    std::set<int> indexPoints;
};

// Reads the track into a file in the folder and adds that to the tree.
BurnErrorCode ReadTrack(Messages& messages, const DiscInfo& disc, int number, const std::string& folder,
                        LAbstractFileSystem& tracks, UnreadSubChannel& unread)
{
    const std::string name = FormatString("Track %d", number);
    const std::string path = PathCombine(folder, FormatString("Temp%02d", number), ".wav");
    const AudioCdTrackSource track = OpenAudioCDTrack(disc.driveIndex, number);
    const LSoundSource& source = track.source;
    unread.pauses.insert(track.unreadPauses.begin(), track.unreadPauses.end());
    if (track.indexPointsUnread)
        unread.indexPoints.insert(number);
    const TaskResult result = messages.RunTask("Create temporary file", [&](LTaskContext& task) {
        if (!source.IsUsable())
            return TaskResult::Failed;
        return WriteSoundToSink(task, FormatString("Creating temp file for \"%s\"", name), source,
                                CreateWavFileWriter(path, kCdSampleRate, kCdChannels));
    });
    if (result == TaskResult::Cancelled)
        return BurnError::Cancelled;
    if (!source.IsUsable() && HasLostItsDrive(source))
        return {
            BurnError::DriveGone,
            FormatString("it went away while track %d was read from the source; its disc was not written to", number)};
    if (!source.IsUsable())
        return {BurnError::DiscUnreadable, name};
    if (result == TaskResult::Failed)
        return {BurnError::ImageWriteFailed, path};

    const uint8_t language = GetFirstLanguage(disc);
    AddAudioCDTrack(tracks, number,
                    {.source = OpenTempWavFile(path),
                     .path = path,
                     .title = disc.GetCdTextTrackTitle(number, language),
                     .performer = disc.GetCdTextTrackPerformer(number, language),
                     .genre = disc.GetCdTextGenre(),
                     .pauseFrames = track.pauseFrames,
                     .control = track.control,
                     .indexPoints = track.indexPoints,
                     .isrc = track.isrc});
    return {};
}

// A source whose volume claims more than the disc holds has been cut short, and its image would be refused as such.
// The disc is what the user knows of it: the image in our work folder is ours.
BurnErrorCode CheckSourceIsWhole(const std::string& image)
{
    const OpenedSectorSource opened = OpenImageFile(image);
    if (!opened.source)
        return opened.error;
    const std::optional<uint32_t> volume = FindVolumeSize(*opened.source);
    const uint32_t held = opened.source->SectorCount();
    if (!volume || *volume <= held)
        return {};
    return {BurnError::DiscUnreadable,
            FormatString("its file system states %u sectors, but the disc holds only %u, so a copy would be cut short "
                         "and nothing was written",
                         *volume, held)};
}

bool CanWriteAtOnce(Messages& messages, int drive)
{
    if (!GetBurnerList().current)
        LocateBurners(messages);
    const std::vector<Burner>& burners = GetBurnerList().burners;
    return drive >= 0 && size_t(drive) < burners.size() && burners[size_t(drive)].capabilities.sessionAtOnce;
}

// Whether a hidden run, on a drive without Session-At-Once, makes a copy written track by track, which cannot be exact.
constexpr Setting<bool> kAllowInexactAudioCopySetting{"Settings", "AllowInexactAudioCopy"};

bool BeginsWithSilence(const LSoundSource& source, int64_t frames)
{
    std::vector<float> sound(kSoundBlockFrames * kCdChannels);
    bool silent = true;
    source->Seek(0);
    for (int64_t done = 0; silent && done < frames; done += kSoundBlockFrames) {
        const int64_t count = std::min(kSoundBlockFrames, frames - done);
        source->Read(sound.data(), count);
        silent = FindPeak(sound.data(), size_t(count * kCdChannels)) == 0;
    }
    source->Seek(0);
    return silent;
}

// How a copy that would not be exact is told: the question of the window, the line of a hidden run that the setting
// allows it, and the refusal of one that it does not allow, with a line before it if need be.
struct InexactCopy {
    std::string question;
    std::string allowed;
    std::string refused = {};
    BurnErrorCode refusal;
};

// The user decides; a hidden run, where nobody can, follows the setting and says what the copy loses.
BurnErrorCode DecideOnInexactCopy(Messages& messages, const InexactCopy& copy)
{
    if (!messages.IsHidden()) {
        const bool copyAnyway = messages.Confirm({
            .text = copy.question + "\n\nDo you want to make the copy anyway?",
            .title = "Inexact Copy",
            .buttons = {"Copy Anyway", "Cancel"},
            .escape = Answer::Second,
            .preferred = Answer::Second,
            .style = AlertStyle::Warning,
        });
        return copyAnyway ? BurnErrorCode{} : BurnErrorCode{BurnError::Cancelled};
    }
    if (kAllowInexactAudioCopySetting.Get()) {
        messages.Log(copy.allowed);
        return {};
    }
    if (!copy.refused.empty())
        messages.Log(copy.refused);
    return copy.refusal;
}

// What a copy that is written track by track loses of its source: the drive puts a silent pause of two seconds before
// each track, and only Session-At-Once writes CD-TEXT.
std::vector<std::string> FindTrackAtOnceLosses(const DiscInfo& disc, const std::string& catalogue,
                                               const LAbstractFileSystem& tracks)
{
    bool otherPauses = false;
    bool soundInPauses = false;
    const std::vector<LAudioCDTrack> collected = CollectTracks(tracks);
    for (size_t i = 0; i < collected.size(); ++i) {
        const LAudioCDTrack& track = collected[i];
        // The first track's pause is what lies past the two seconds that every CD begins with.
        otherPauses = otherPauses || track.pauseFrames != (i == 0 ? 0 : int64_t{cd::kPregap} * cd::kFramesPerSector);
        soundInPauses = soundInPauses || !BeginsWithSilence(track.source, track.pauseFrames);
    }
    std::vector<std::string> losses;
    if (otherPauses)
        losses.emplace_back("the pauses between the tracks become two seconds long");
    if (soundInPauses)
        losses.emplace_back("the sound in the pauses is lost");
    if (std::ranges::any_of(collected, [](const LAudioCDTrack& track) { return !track.indexPoints.empty(); }))
        losses.emplace_back("the index points within the tracks are left out");
    if (!disc.GetCdTextLanguages().empty())
        losses.emplace_back("the CD-TEXT is left out");
    if (!catalogue.empty() ||
        std::ranges::any_of(collected, [](const LAudioCDTrack& track) { return !track.isrc.empty(); }))
        losses.emplace_back("the catalogue number and the ISRCs are left out");
    return losses;
}

// A drive without Session-At-Once writes the copy track by track, which may lose something.
BurnErrorCode ConfirmTrackAtOnceCopy(Messages& messages, int drive, const DiscInfo& disc, const std::string& catalogue,
                                     const LAbstractFileSystem& tracks)
{
    if (CanWriteAtOnce(messages, drive))
        return {};
    const std::vector<std::string> losses = FindTrackAtOnceLosses(disc, catalogue, tracks);
    if (losses.empty())
        return {};
    const std::string name = messages.Name(GetBurnerNameByIndex(drive));
    const std::string lost = Join(losses, "; ");
    return DecideOnInexactCopy(
        messages,
        {.question = FormatString("%s cannot write Session-At-Once, so the copy would be written track by track and "
                                  "would not be exact: %s.",
                                  name, lost),
         .allowed = FormatString("%s cannot write Session-At-Once, so the copy is written track by track and is not "
                                 "exact: %s.",
                                 name, lost),
         .refused = FormatString("Written track by track, the copy would not be exact: %s.", lost),
         .refusal = {BurnError::WriteModeRefused,
                     FormatString("%s cannot write Session-At-Once, which an exact copy needs (the setting \"%s\" of "
                                  "section \"%s\" allows a copy written track by track)",
                                  name, kAllowInexactAudioCopySetting.name, kAllowInexactAudioCopySetting.section)}});
}

std::string NamePauses(const std::set<int>& tracks)
{
    LStringList numbers;
    for (const int track : tracks)
        numbers.push_back(std::to_string(track));
    return tracks.size() == 1 ? "pause before track " + numbers.front() : "pauses before tracks " + Join(numbers, ", ");
}

// Where the sub-channel of a pause cannot be read, the copy has its sound at the end of the track before, without the
// pause's mark.
BurnErrorCode ConfirmUnreadPauses(Messages& messages, const std::set<int>& unreadPauses)
{
    if (unreadPauses.empty())
        return {};
    const std::string pauses = NamePauses(unreadPauses);
    const std::string_view verb = unreadPauses.size() == 1 ? "it" : "them";
    return DecideOnInexactCopy(
        messages,
        {.question = FormatString("The %s cannot be read from the source, so the copy would play %s at the end of the "
                                  "track before.",
                                  pauses, verb),
         .allowed = FormatString("The %s cannot be read from the source, so the copy plays %s at the end of the track "
                                 "before.",
                                 pauses, verb),
         .refusal = {BurnError::DiscUnreadable,
                     FormatString("the %s cannot be read, so the copy would not be exact (the setting \"%s\" of "
                                  "section \"%s\" allows such a copy)",
                                  pauses, kAllowInexactAudioCopySetting.name, kAllowInexactAudioCopySetting.section)}});
}

// Where the sub-channel within a track cannot be read, the copy has its sound without the index points.
BurnErrorCode ConfirmUnreadIndexPoints(Messages& messages, const std::set<int>& tracks)
{
    if (tracks.empty())
        return {};
    LStringList numbers;
    for (const int track : tracks)
        numbers.push_back(std::to_string(track));
    const std::string named = (tracks.size() == 1 ? "track " : "tracks ") + Join(numbers, ", ");
    return DecideOnInexactCopy(
        messages,
        {.question = FormatString("The index points of %s cannot be read from the source, so the copy would be "
                                  "without them.",
                                  named),
         .allowed = FormatString("The index points of %s cannot be read from the source, so the copy is made without "
                                 "them.",
                                 named),
         .refusal = {BurnError::DiscUnreadable,
                     FormatString("the index points of %s cannot be read, so the copy would not be exact (the "
                                  "setting \"%s\" of section \"%s\" allows such a copy)",
                                  named, kAllowInexactAudioCopySetting.name, kAllowInexactAudioCopySetting.section)}});
}

// A source whose CD-TEXT cannot be read would be copied without it.
BurnErrorCode ConfirmUnreadCdText(Messages& messages, const DiscInfo& source)
{
    if (!source.cdTextUnread.Failed())
        return {};
    BurnErrorCode refusal = source.cdTextUnread;
    refusal.first.message =
        FormatString("%s, so the CD-TEXT of the source cannot be read and the copy would not be "
                     "exact (the setting \"%s\" of section \"%s\" allows a copy without it)",
                     refusal.first.message, kAllowInexactAudioCopySetting.name, kAllowInexactAudioCopySetting.section);
    return DecideOnInexactCopy(
        messages, {.question = "The CD-TEXT cannot be read from the source, so the copy would be without it.",
                   .allowed = "The CD-TEXT cannot be read from the source, so the copy is made without it.",
                   .refusal = refusal});
}

bool AskForAudioTarget(Messages& messages, LDiskBurnSettings& settings)
{
    BurnRequest request{.type = CompilationType::AudioCd, .titlePrefix = "Burn Target Copy of"};
    if (!RunBurnDialog(messages, settings, request))
        return false;
    if (settings.drive == kImageFileDrive)
        messages.ShowError("You cannot copy to an image file");
    return settings.drive != kImageFileDrive;
}

} // namespace

BurnErrorCode DiscJobs::CopyDisc(const std::string& targetDriveName)
{
    Messages& messages = m_host.GetMessages();
    const int namedTarget = FindBurnerIndexByName(targetDriveName);
    if (!targetDriveName.empty() && namedTarget == kImageFileDrive && messages.IsQuiet()) {
        ExplainUnknownDrive(messages, targetDriveName);
        return ReportOutcome(messages,
                             {BurnError::NoDriveSelected, "no drive is named " + messages.Name(targetDriveName)}, {},
                             CompilationType::IsoDisc);
    }

    GetBurnerList().current = false;
    const std::optional<DiscInfo> source =
        ChooseSourceDisc("Select the Drive to Copy From",
                         {.blank = "The source disc is blank so Tolvane cannot copy it",
                          .copyProtected = "The source disc is copyrighted and Tolvane cannot copy it"});
    if (!source)
        return BurnError::Cancelled;

    // A data copy holds the data track alone.
    if (source->hasDataTrack && source->audioTrackCount > 0) {
        return ReportOutcome(messages,
                             {BurnError::WrongDisc,
                              FormatString("the disc holds %s beside its data, and the copy would hold only the data, "
                                           "so nothing was copied",
                                           NameAudioTracks(*source))},
                             {}, CompilationType::IsoDisc);
    }
    const int target = namedTarget == kImageFileDrive ? source->driveIndex : namedTarget;
    const bool isAudio = GetMediaTypeClass(source->mediaType) == MediaClass::Cd && !source->hasDataTrack;
    return ReportOutcome(messages, isAudio ? CopyAudioCd(*source, target) : CopyDataDisc(target),
                         "Copy has completed successfully. The disc is now ready for use.",
                         isAudio ? CompilationType::AudioCd : CompilationType::IsoDisc);
}

BurnErrorCode DiscJobs::CopyDataDisc(int targetDrive)
{
    Messages& messages = m_host.GetMessages();
    const TemporaryFolder folder = MakeWorkFolder("copy");
    if (!HasRoom(messages, folder, ReadUsedBytes()))
        return BurnError::Cancelled;

    const uint32_t sourceSectors = m_host.GetTargetDisc().space.used;

    DiscFileJob job(PathCombine(folder.Path(), "disc.iso"));
    if (BurnErrorCode error = RunJob(messages, "Reading Source Disc", "", SaveDiscAsIsoImage, job); error.Failed())
        return error;
    if (BurnErrorCode error = CheckSourceIsWhole(job.outputPath); error.Failed())
        return error;
    if (BurnErrorCode error = TurnToTarget(targetDrive); error.Failed())
        return error;
    if (messages.IsQuiet()) {
        m_host.ReadTargetDisc();
        const LDiskBurnSettings& settings = m_host.GetBurnSettings();
        TellOfOverburning(messages, false, sourceSectors, m_host.GetTargetDisc().space,
                          settings.overburn && CanWriteAtOnce(messages, settings.drive));
    }
    return WriteIsoImage("Write Destination Copy", job.outputPath);
}

BurnErrorCode DiscJobs::CopyAudioCd(const DiscInfo& source, int targetDrive)
{
    Messages& messages = m_host.GetMessages();
    const TemporaryFolder folder = MakeWorkFolder("copy");
    if (!HasRoom(messages, folder, ReadUsedBytes() / kSectorSize * cd::kAudioSectorSize))
        return BurnError::Cancelled;
    const uint32_t sourceSectors = m_host.GetTargetDisc().space.used;

    LAbstractFileSystem tracks("AUDIO");
    const std::string catalogue = ReadAudioCdCatalogue(source.driveIndex);
    UnreadSubChannel unread;
    for (int number = 1; number <= source.trackCount; ++number) {
        if (BurnErrorCode error = ReadTrack(messages, source, number, folder.Path(), tracks, unread); error.Failed())
            return error;
    }
    if (BurnErrorCode error = ConfirmUnreadPauses(messages, unread.pauses); error.Failed())
        return error;
    if (BurnErrorCode error = ConfirmUnreadIndexPoints(messages, unread.indexPoints); error.Failed())
        return error;
    if (BurnErrorCode error = ConfirmUnreadCdText(messages, source); error.Failed())
        return error;
    // A run without questions learns of an inexact copy before the source makes way for the target.
    if (messages.IsQuiet()) {
        if (BurnErrorCode error = ConfirmTrackAtOnceCopy(messages, targetDrive, source, catalogue, tracks);
            error.Failed())
            return error;
    }
    if (BurnErrorCode error = TurnToTarget(targetDrive); error.Failed())
        return error;

    LDiskBurnSettings& settings = m_host.GetBurnSettings();
    const SingleBurnChoices choices(settings);
    if (!messages.IsQuiet()) {
        if (!AskForAudioTarget(messages, settings))
            return BurnError::Cancelled;
        if (BurnErrorCode error = ConfirmTrackAtOnceCopy(messages, settings.drive, source, catalogue, tracks);
            error.Failed())
            return error;
    }
    const bool atOnce = CanWriteAtOnce(messages, settings.drive);
    m_host.ReadTargetDisc();
    TellOfOverburning(messages, true, sourceSectors, m_host.GetTargetDisc().space, settings.overburn && atOnce);
    return WriteCopies(messages, settings, [&] {
        AudioCDBurnJob job(tracks);
        job.normalize = false;
        // Each track was read with the pause before it. Written at once, the copy keeps the pauses as they were;
        // track by track, the drive makes a pause of two seconds before each track.
        job.settings.sessionAtOnce = atOnce;
        if (atOnce) {
            job.settings.finalize = true;
            job.settings.audioPause = 0;
        }
        const uint8_t language = GetFirstLanguage(source);
        job.SetAlbum(source.GetCdTextAlbumTitle(language), source.GetCdTextAlbumPerformer(language));
        job.catalogue = catalogue;
        // The CD-TEXT that the target cannot write is lost as surely as the CD-TEXT that the source cannot give.
        if (messages.IsHidden() && !kAllowInexactAudioCopySetting.Get() && !source.GetCdTextLanguages().empty())
            job.cdTextRequiredBy =
                FormatString("an exact copy needs it (the setting \"%s\" of section \"%s\" allows a "
                             "copy without it)",
                             kAllowInexactAudioCopySetting.name, kAllowInexactAudioCopySetting.section);
        return RunJob(messages, "Burn Audio CD", kCancelBurnQuestion, BurnAudioCD, job);
    });
}

// Without a burn dialog to pause at, a burn in the source's own drive would meet the source, and might erase it.
BurnErrorCode DiscJobs::TurnToTarget(int targetDrive)
{
    LDiskBurnSettings& settings = m_host.GetBurnSettings();
    EjectDisc(settings);
    if (targetDrive == settings.drive)
        return m_host.GetMessages().IsQuiet() ? WaitForAnotherDisc(m_host.GetMessages()) : BurnErrorCode();
    settings.drive = targetDrive;
    settings.Save();
    return {};
}

} // namespace tolvane
