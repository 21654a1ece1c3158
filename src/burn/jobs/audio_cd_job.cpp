#include "burn/jobs/audio_cd_job.h"

#include "audio/effects/sound_effects.h"
#include "audio/effects/sound_tasks.h"
#include "audio/open_audio.h"
#include "audio/sources/sample_conversion.h"
#include "base/date_time.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/system_info.h"
#include "burn/device/cd_format.h"
#include "burn/device/cd_text.h"
#include "burn/device/drive_thread.h"
#include "burn/fs/source_file.h"
#include "burn/jobs/recording.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace tolvane {
namespace {

using mmc::TrackKind;
using mmc::WriteType;

constexpr size_t kLeadInSectorSize = 96;
constexpr double kLongestPauseSeconds = 99;

int64_t LengthInFrames(const LAudioCDTrack& track)
{
    return track.lengthOverride > 0 ? track.lengthOverride : track.source->GetLength();
}

// The whole sectors at the start of the source that belong to the pause before the track.
uint32_t PauseSectors(const LAudioCDTrack& track)
{
    return uint32_t(std::clamp<int64_t>(track.pauseFrames, 0, LengthInFrames(track)) / cd::kFramesPerSector);
}

int64_t TrackStartFrame(const LAudioCDTrack& track)
{
    return int64_t{PauseSectors(track)} * cd::kFramesPerSector;
}

// Silence completes the last sector, and a track that is shorter than a CD allows.
uint32_t LengthInSectors(const LAudioCDTrack& track)
{
    const int64_t frames = LengthInFrames(track) - TrackStartFrame(track);
    const int64_t sectors = (frames + cd::kFramesPerSector - 1) / cd::kFramesPerSector;
    return uint32_t(std::clamp<int64_t>(sectors, cd::kShortestTrack, INT32_MAX));
}

// A lossless file that is damaged, or that was cut short, leaves its source Corrupt as it is opened or read; its
// silence must not be burned as if it were the music.
BurnErrorCode Unreadable(const LAudioCDTrack& track)
{
    const std::string& name = track.path.empty() ? track.title : track.path;
    if (track.source->GetState() != SoundState::Corrupt)
        return {BurnError::SourceUnreadable, name};
    return MakeDamagedSourceError(name);
}

// Those that lie within the track as it is written.
std::vector<uint32_t> IndexPointsWithin(const LAudioCDTrack& track, uint32_t length)
{
    std::vector<uint32_t> points;
    for (const uint32_t point : track.indexPoints) {
        if (point > (points.empty() ? 0 : points.back()) && point < length)
            points.push_back(point);
    }
    return points;
}

// The frames of the source from `startFrame` to `endFrame`; those after the end are silence.
BurnErrorCode ReadTrack(const LAudioCDTrack& track, int64_t startFrame, int64_t endFrame, uint32_t firstSector,
                        MutableByteSpan sectors)
{
    static_assert(std::endian::native == std::endian::little, "a drive takes its samples low byte first");
    const int64_t first = startFrame + int64_t{firstSector} * cd::kFramesPerSector;
    const auto room = int64_t(sectors.size() / cd::kAudioSectorSize * cd::kFramesPerSector);
    const int64_t frames = std::clamp<int64_t>(endFrame - first, 0, room);
    if (firstSector == 0)
        track.source->Seek(first);
    std::vector<float> sound(frames * kCdChannels);
    track.source->Read(sound.data(), frames);
    if (!track.source.IsUsable())
        return Unreadable(track);

    std::vector<int16_t> samples(sound.size());
    FloatToInt16Samples(samples.data(), sound.data(), sound.size());
    std::ranges::copy(BytesOf<int16_t>(samples), sectors.begin());
    return {};
}

// Without pauses between them, tracks are one recording that the disc must not break: each begins on the sector
// nearest to where the sound before it ends, whatever part of a sector that leaves with the track before, and only the
// last is filled up with silence. A track shorter than a CD allows is filled up to that length, as it must be.
class JoinedTracks {
public:
    explicit JoinedTracks(std::vector<LAudioCDTrack> tracks) : m_tracks(std::move(tracks))
    {
        constexpr int64_t kSector = cd::kFramesPerSector;
        int64_t frame = 0; // where the next track's sound begins, from sector 0
        for (size_t i = 0; i < m_tracks.size(); ++i) {
            int64_t sector = (frame + kSector / 2) / kSector;
            if (i > 0 && sector < IndexSector(i - 1) + cd::kShortestTrack) {
                sector = IndexSector(i - 1) + cd::kShortestTrack;
                frame = sector * kSector;
            }
            m_sectors.push_back(sector);
            m_frames.push_back(frame);
            m_nextFrames.push_back(-1); // a source that an earlier burn read may stand anywhere
            frame += LengthInFrames(m_tracks[i]);
        }
        m_end = std::max((frame + kSector - 1) / kSector, IndexSector(m_tracks.size() - 1) + cd::kShortestTrack);
    }

    // The first track's pause before sector 0 is the silence of every CD.
    std::vector<CueTrack> Layout() const
    {
        std::vector<CueTrack> layout;
        for (size_t i = 0; i < m_tracks.size(); ++i) {
            const int64_t next = i + 1 < m_tracks.size() ? m_sectors[i + 1] : m_end;
            layout.push_back({(i == 0 ? cd::kPregap : 0) + PauseSectors(m_tracks[i]), uint32_t(next - IndexSector(i)),
                              m_tracks[i].control, IndexPointsWithin(m_tracks[i], uint32_t(next - IndexSector(i))),
                              m_tracks[i].isrc});
        }
        return layout;
    }

    uint64_t EndSector() const { return uint64_t(m_end); }
    // Of the pause that the track brings along, and of the track itself.
    int64_t PauseSector(size_t track) const { return m_sectors[track]; }
    int64_t IndexSector(size_t track) const { return m_sectors[track] + PauseSectors(m_tracks[track]); }

    // The sound of the sectors from `runStart + firstSector` on; where no track has any, silence.
    BurnErrorCode Read(int64_t runStart, uint32_t firstSector, MutableByteSpan sectors)
    {
        static_assert(std::endian::native == std::endian::little, "a drive takes its samples low byte first");
        const int64_t begin = (runStart + firstSector) * cd::kFramesPerSector;
        const int64_t end = begin + int64_t(sectors.size() / cd::kAudioSectorSize * cd::kFramesPerSector);
        std::vector<float> sound;
        std::vector<int16_t> samples;
        for (size_t i = 0; i < m_tracks.size(); ++i) {
            const int64_t first = std::max(begin, m_frames[i]);
            const int64_t last = std::min(end, m_frames[i] + LengthInFrames(m_tracks[i]));
            if (first >= last)
                continue;
            const LAudioCDTrack& track = m_tracks[i];
            if (first - m_frames[i] != m_nextFrames[i])
                track.source->Seek(first - m_frames[i]);
            sound.resize(size_t(last - first) * kCdChannels);
            track.source->Read(sound.data(), last - first);
            if (!track.source.IsUsable())
                return Unreadable(track);
            m_nextFrames[i] = last - m_frames[i];
            samples.resize(sound.size());
            FloatToInt16Samples(samples.data(), sound.data(), sound.size());
            std::ranges::copy(BytesOf<int16_t>(samples),
                              sectors.begin() + (first - begin) * ptrdiff_t(kCdChannels * sizeof(int16_t)));
        }
        return {};
    }

private:
    std::vector<LAudioCDTrack> m_tracks;
    std::vector<int64_t> m_sectors;    // where each track's pause, or else the track, begins
    std::vector<int64_t> m_frames;     // where each track's sound begins
    std::vector<int64_t> m_nextFrames; // of each source, the frame that a read without a seek gives, once known
    int64_t m_end = 0;
};

// The packs are repeated from the start of the lead-in to its end.
BurnErrorCode WriteCdText(DriveConnection& drive, int32_t leadInStart, ByteSpan packs)
{
    const LByteBuffer round = SpreadOverSubChannels(packs);
    LByteBuffer leadIn(size_t(-cd::kPregap - leadInStart) * kLeadInSectorSize);
    for (size_t i = 0; i < leadIn.size(); ++i)
        leadIn[i] = round[i % round.size()];
    if (!mmc::Write(drive, leadInStart, leadIn, kLeadInSectorSize))
        return drive.Failure(BurnError::WriteFailed, "in the lead-in");
    return {};
}

class AudioCdBurner {
public:
    AudioCdBurner(LTaskContext& task, AudioCDBurnJob& job, std::vector<LAudioCDTrack> tracks)
        : m_task(task), m_job(job), m_settings(job.settings), m_tracks(std::move(tracks)), m_drive(task, job.settings)
    {}

    BurnErrorCode Burn()
    {
        // The layout needs only the lengths: tracks that do not fit are refused before every file is read.
        for (const auto step : {&AudioCdBurner::CheckDisc, &AudioCdBurner::OpenTracks, &AudioCdBurner::LayOut,
                                &AudioCdBurner::CheckFiles, &AudioCdBurner::Normalize, &AudioCdBurner::Record}) {
            if (BurnErrorCode error = (this->*step)(); error.Failed())
                return error;
        }
        const BurnErrorCode verified =
            m_settings.verify ? m_verifier.Verify(m_task, m_drive.Connection(), kWritingShareBeforeVerifying)
                              : BurnErrorCode();
        if (verified.Failed())
            m_outcome.first = verified.first;
        ReportConcealedDamage();
        CheckSourcesUnchanged();
        if (m_settings.loadEject && !verified.Is(BurnError::VerificationFailed))
            m_drive.Eject();
        return m_outcome;
    }

private:
    BurnErrorCode CheckDisc()
    {
        if (BurnErrorCode error = m_drive.Claim(); error.Failed())
            return error;
        const DriveState& state = m_drive.State();
        m_appending = state.takesMoreAudio && !(IsRewritableMedia(state.mediaType) && m_settings.eraseRewritable);
        m_atOnce = m_settings.sessionAtOnce && MayWriteAtOnce();
        m_tracksBefore = m_appending ? state.tracks.size() : 0;
        if (BurnErrorCode error = CheckDiscForBurning(m_drive, CompilationType::AudioCd, m_appending); error.Failed())
            return error;
        if (m_atOnce && !state.capabilities.sessionAtOnce)
            return {BurnError::WriteModeRefused, "Session-At-Once"};
        return m_tracksBefore + m_tracks.size() > cd::kMaxTracks ? BurnError::TooManyTracks : BurnError::None;
    }

    // A file that changed while it was read may have given the disc a part of each version, or silence. It comes
    // after an error that is already the outcome, such as a failed verification.
    void CheckSourcesUnchanged()
    {
        BurnErrorCode changed = m_sourceStates.FindChanged();
        if (!changed.Failed())
            return;
        changed.Set(changed.first.code, changed.first.message + "; the disc may be unusable");
        if (m_outcome.Failed())
            m_outcome.further.push_back(changed.first);
        else
            m_outcome.first = changed.first;
    }

    // Each decoder has been read to the end by now, by the normalisation or by the burn.
    void ReportConcealedDamage()
    {
        for (size_t i = 0; i < m_tracks.size(); ++i) {
            if (int64_t lost = 0; m_decoded[i]->Query(SoundQuery::LostMilliseconds, lost) && lost > 0)
                m_outcome.further.push_back(MakeConcealedDamageEntry(m_tracks[i].path, lost));
            if (int64_t lossy = 0; m_decoded[i]->Query(SoundQuery::LossyPartOnly, lossy) && lossy != 0)
                m_outcome.further.push_back(MakeFileError(BurnError::LossyPartOnly, m_tracks[i].path,
                                                          "only the lossy part of its sound was burned")
                                                .first);
        }
    }

    BurnErrorCode OpenTracks()
    {
        m_task.SetStatusText("Calculating Duration");
        for (const LAudioCDTrack& track : m_tracks) {
            if (!track.path.empty())
                m_sourceStates.Take(track.path);
        }
        for (LAudioCDTrack& track : m_tracks) {
            if (!track.source.IsUsable())
                OpenAudioForBurn(track.source, track.path, m_task);
            ConvertSoundFormat(kCdSampleRate, kCdChannels, track.source);
            if (m_task.IsCancelled())
                return BurnError::Cancelled;
            if (!track.source.IsUsable())
                return Unreadable(track);
            m_decoded.push_back(track.source);
        }
        return {};
    }

    // Damage that the files' own checks find must end the burn before the disc is written, not after half of it.
    BurnErrorCode CheckFiles()
    {
        m_task.SetStatusText("Checking the files");
        std::vector<LSoundSource> sources;
        std::ranges::transform(m_tracks, std::back_inserter(sources), &LAudioCDTrack::source);
        size_t failed = 0;
        const TaskResult result = CheckSoundFiles(m_task, sources, failed);
        if (result == TaskResult::Cancelled)
            return BurnError::Cancelled;
        return result == TaskResult::Failed ? Unreadable(m_tracks[failed]) : BurnErrorCode();
    }

    BurnErrorCode LayOut()
    {
        const BurnErrorCode error = LayOutForWriteMode();
        // Only a session written at once has the lead-in that holds CD-TEXT.
        m_job.cdTextLeftOut = !error.Failed() && !m_atOnce && m_settings.cdText && HasCdText();
        // Track-At-Once, or at once for want of room that way, the pauses are those that the drive makes.
        m_job.drivePauses = !error.Failed() && !m_settings.sessionAtOnce && m_tracks.size() > 1;
        return error;
    }

    // Titles that only repeat the names of the files are not worth a word.
    bool HasCdText() const
    {
        const auto hasText = [](const LAudioCDTrack& track) {
            return !track.performer.empty() || (!track.title.empty() && track.title != GetFileTitle(track.path));
        };
        return !m_job.albumTitle.empty() || !m_job.albumPerformer.empty() || std::ranges::any_of(m_tracks, hasText);
    }

    BurnErrorCode LayOutForWriteMode()
    {
        if (m_atOnce) {
            const double seconds = std::clamp(m_settings.audioPause, 0.0, kLongestPauseSeconds);
            return LayOutWithPause(uint32_t(std::lround(seconds * cd::kSectorsPerSecond)));
        }
        // Between tracks that are written on their own, the drive puts link sectors and a pause of two seconds.
        BurnErrorCode error = LayOutWithPause(cd::kRunOut + cd::kPregap);
        // What does not fit that way may fit in one session, with the same pauses.
        m_atOnce = error.Failed() && MayWriteAtOnce() && m_drive.State().capabilities.sessionAtOnce;
        return m_atOnce ? LayOutWithPause(cd::kPregap) : error;
    }

    // Written at once, a track's own pause follows the one that is asked for; the first track's lies before sector 0
    // only as far as the two seconds that every CD has there.
    BurnErrorCode LayOutWithPause(uint32_t pause)
    {
        m_joined.reset();
        if (m_atOnce && pause == 0) {
            m_joined = std::make_shared<JoinedTracks>(m_tracks);
            m_layout = m_joined->Layout();
            return CheckSpace(m_drive, m_joined->EndSector(), true);
        }
        m_layout.clear();
        uint64_t end = m_appending ? m_drive.State().used + pause : 0;
        for (const LAudioCDTrack& track : m_tracks) {
            const uint32_t own = m_atOnce ? PauseSectors(track) : 0;
            const uint32_t before = (m_layout.empty() ? cd::kPregap : pause) + own;
            end += (m_layout.empty() ? own : before) + LengthInSectors(track);
            m_layout.push_back({before, LengthInSectors(track), track.control,
                                m_atOnce ? IndexPointsWithin(track, LengthInSectors(track)) : std::vector<uint32_t>()});
        }
        return CheckSpace(m_drive, end, m_atOnce);
    }

    // A session that is written at once is the disc's first, and closes it.
    bool MayWriteAtOnce() const { return m_settings.finalize && !m_appending; }

    BurnErrorCode Normalize()
    {
        const int level = m_job.normalize ? kNormalizeLevelSetting.Get() : 0;
        m_job.nearlySilentTracks.clear();
        for (size_t i = 0; i < m_tracks.size() && level > 0; ++i) {
            bool atLargestGain = false;
            const TaskResult result = NormalizeSoundSource(m_task, level, m_tracks[i].source, &atLargestGain);
            if (result != TaskResult::Done)
                return result == TaskResult::Cancelled ? BurnError::Cancelled : Unreadable(m_tracks[i]);
            if (atLargestGain)
                m_job.nearlySilentTracks.push_back(int(i) + 1);
        }
        m_task.SetStatusText("", 1);
        return {};
    }

    BurnErrorCode Record()
    {
        std::vector<SectorRun> runs;
        std::vector<size_t> runsPerTrack;
        if (m_joined) // with the sources that normalising has made
            m_joined = std::make_shared<JoinedTracks>(m_tracks);
        for (size_t i = 0; i < m_tracks.size(); ++i) {
            const size_t before = runs.size();
            AddRuns(runs, i);
            runsPerTrack.push_back(runs.size() - before);
        }
        Recording recording(m_drive, std::move(runs), m_settings.verify ? kWritingShareBeforeVerifying : 1);
        if (m_settings.verify)
            recording.RememberFor(m_verifier);
        if (BurnErrorCode error = recording.Prepare(m_appending); error.Failed())
            return error;
        const WriteType type = m_atOnce ? WriteType::SessionAtOnce : WriteType::TrackAtOnce;
        if (BurnErrorCode error = recording.SetWriteMode(type, TrackKind::CdAudio, m_layout.front().audioControl);
            error.Failed())
            return error;
        if (BurnErrorCode error = m_atOnce ? WriteLeadIn(recording) : BurnErrorCode(); error.Failed())
            return error;

        for (size_t i = 0; i < m_tracks.size(); ++i) {
            const int number = int(m_tracksBefore + i + 1);
            m_task.SetStatusText(FormatString("Burning Track %d", number));
            BurnErrorCode error =
                m_atOnce ? WriteInSession(recording, runsPerTrack[i]) : WriteOnItsOwn(recording, number, i);
            if (error.Failed())
                return error;
        }
        if (!m_settings.finalize)
            return {};
        m_task.SetStatusText("Finalizing this disc");
        return m_atOnce ? recording.Flush() : recording.CloseSession(mmc::CloseFunction::Session);
    }

    // Written at once, the pause that is asked for, then the one that the track brings along; then the track.
    void AddRuns(std::vector<SectorRun>& runs, size_t index) const
    {
        const LAudioCDTrack& track = m_tracks[index];
        const uint32_t own = PauseSectors(track);
        if (m_joined) {
            if (index == 0)
                runs.push_back({cd::kPregap, cd::kAudioSectorSize});
            if (own > 0)
                runs.push_back({own, cd::kAudioSectorSize,
                                std::bind_front(&JoinedTracks::Read, m_joined, m_joined->PauseSector(index))});
            runs.push_back({m_layout[index].length, cd::kAudioSectorSize,
                            std::bind_front(&JoinedTracks::Read, m_joined, m_joined->IndexSector(index))});
            return;
        }
        if (m_atOnce && m_layout[index].pause > own)
            runs.push_back({m_layout[index].pause - own, cd::kAudioSectorSize});
        if (m_atOnce && own > 0)
            runs.push_back(
                {own, cd::kAudioSectorSize, std::bind_front(ReadTrack, track, int64_t{0}, TrackStartFrame(track))});
        runs.push_back({m_layout[index].length, cd::kAudioSectorSize,
                        std::bind_front(ReadTrack, track, TrackStartFrame(track), LengthInFrames(track))});
    }

    BurnErrorCode WriteLeadIn(Recording& recording)
    {
        m_task.SetStatusText("Writing Lead-In");
        size_t shortenedTo = 0;
        if (const LByteBuffer packs = m_settings.cdText ? EncodeCdText(CollectCdText(), &shortenedTo) : LByteBuffer();
            !packs.empty()) {
            std::optional<int32_t> leadInStart = m_drive.State().leadInStart;
            if (!leadInStart) {
                // The drive may tell now what it could not tell when the disc was looked at.
                if (const std::optional<mmc::Atip> atip = AskAtip(m_drive.Connection())) {
                    leadInStart = atip->leadInStart;
                } else {
                    BurnErrorCode why = m_drive.Connection().Failure(BurnError::CdTextNotWritten);
                    if (why.Is(BurnError::Cancelled) || why.Is(BurnError::DriveGone))
                        return why;
                    why.first.code = BurnError::CdTextNotWritten;
                    why.first.message =
                        "the drive did not tell where the lead-in of its disc begins: " + why.first.message;
                    if (!m_job.cdTextRequiredBy.empty())
                        return RefuseWithoutCdText(why);
                    m_outcome.further.push_back(why.first);
                    return recording.SendCueSheet(m_layout, CueContent::Audio, m_job.catalogue);
                }
            }
            // A drive that will not overburn refuses either sheet.
            if (BurnErrorCode error = recording.SendCueSheet(m_layout, CueContent::AudioWithCdText, m_job.catalogue);
                IsRefusal(error) && !error.Is(BurnError::DiscTooSmall))
                return LeaveOutCdText(recording, "the drive cannot write it");
            else if (error.Failed() || (error = WriteCdText(m_drive.Connection(), *leadInStart, packs)).Failed())
                return error;
            if (shortenedTo > 0)
                m_outcome.further.push_back(
                    {BurnError::CdTextShortened,
                     FormatString("each title and name has at most %d characters", int(shortenedTo))});
            return {};
        }
        return recording.SendCueSheet(m_layout, CueContent::Audio, m_job.catalogue);
    }

    BurnErrorCode LeaveOutCdText(Recording& recording, std::string_view why)
    {
        if (!m_job.cdTextRequiredBy.empty())
            return RefuseWithoutCdText({BurnError::CdTextNotWritten, why});
        m_outcome.further.push_back({BurnError::CdTextNotWritten, std::string(why)});
        return recording.SendCueSheet(m_layout, CueContent::Audio, m_job.catalogue);
    }

    // Before anything is written.
    BurnErrorCode RefuseWithoutCdText(BurnErrorCode why) const
    {
        why.first.message = FormatString("%s, and %s; nothing was written", why.first.message, m_job.cdTextRequiredBy);
        return why;
    }

    CdText CollectCdText() const
    {
        CdText text{GetCdTextLanguage(GetLanguageCode()), {}, {{m_job.albumTitle, m_job.albumPerformer}}};
        for (const LAudioCDTrack& track : m_tracks) {
            text.entries.push_back({track.title, track.performer});
            if (text.genre.empty())
                text.genre = track.genre;
        }
        return text;
    }

    // The pause and the track, one run after the other.
    static BurnErrorCode WriteInSession(Recording& recording, size_t runs)
    {
        for (size_t run = 0; run < runs; ++run) {
            if (BurnErrorCode error = recording.WriteRun(); error.Failed())
                return error;
        }
        return {};
    }

    BurnErrorCode WriteOnItsOwn(Recording& recording, int number, size_t index)
    {
        DriveConnection& drive = m_drive.Connection();
        // A track written on its own takes its control bits from the write parameters.
        if (const uint8_t control = m_layout[index].audioControl;
            index > 0 && control != m_layout[index - 1].audioControl) {
            if (BurnErrorCode error = recording.SetWriteMode(WriteType::TrackAtOnce, TrackKind::CdAudio, control);
                error.Failed())
                return error;
        }
        const std::optional<mmc::TrackInformation> open = mmc::ReadTrackInformation(drive, mmc::kInvisibleTrack);
        if (!open)
            return drive.Failure(BurnError::WriteFailed);
        if (!open->nextWritable)
            return BurnError::DiscTooSmall;
        recording.SetAddress(int32_t(*open->nextWritable));
        // A drive that does not reserve tracks writes them all the same.
        if (BurnErrorCode error = recording.ReserveTrack(m_layout[index].length); error.Failed() && !IsRefusal(error))
            return error;
        if (BurnErrorCode error = recording.WriteRun(); error.Failed())
            return error;
        const BurnErrorCode error = recording.Flush();
        return error.Failed() ? error : recording.CloseTrack(number);
    }

    LTaskContext& m_task;
    AudioCDBurnJob& m_job; // the drive thread alone fills in what the job reports
    const LDiskBurnSettings& m_settings;
    std::vector<LAudioCDTrack> m_tracks;
    std::vector<CueTrack> m_layout;
    std::shared_ptr<JoinedTracks> m_joined; // when the tracks are written without pauses between them
    ClaimedDrive m_drive;
    bool m_appending = false;
    bool m_atOnce = false;
    size_t m_tracksBefore = 0;
    BurnErrorCode m_outcome;             // collects the errors that do not end the burn
    SourceStates m_sourceStates;         // of each track's file, as the burn found it
    std::vector<LSoundSource> m_decoded; // each track's source before it is normalised
    Verifier m_verifier;
};

} // namespace

BurnErrorCodeData MakeConcealedDamageEntry(const std::string& path, int64_t lostMs)
{
    constexpr int64_t kTenthMs = 100;
    const std::string lost = lostMs < kTenthMs / 2
                                 ? std::string("less than a tenth of a second of its sound was lost")
                                 : FormatString("about %.1f seconds of its sound were lost", double(lostMs) / 1000.0);
    return MakeFileError(BurnError::SoundConcealed, path, lost).first;
}

BurnErrorCode MakeDamagedSourceError(const std::string& path)
{
    return MakeFileError(BurnError::SourceUnreadable, path,
                         "The sound is damaged, or ends before the length that the file states");
}

std::vector<LAudioCDTrack> CollectTracks(const LAbstractFileSystem& tree)
{
    // Skipped numbers can put a track "100" on a disc, and that comes after "99".
    std::multimap<int, const LFileSystemNode*> nodes;
    for (const auto& node : tree.GetRoot().Children())
        nodes.emplace(ParseInt(node->Name()), node.get());

    std::vector<LAudioCDTrack> tracks;
    for (const auto& [number, node] : nodes) {
        const auto* track = std::any_cast<LAudioCDTrack>(&node->SourceObject());
        tracks.push_back(track ? *track : LAudioCDTrack{.path = node->SourcePath()});
    }
    return tracks;
}

void AddAudioCDTrack(LAbstractFileSystem& tree, int number, LAudioCDTrack track)
{
    tree.GetRoot().AddChild(
        std::make_unique<LFileSystemNode>(FormatString("%.2d", number), false, 0, GetCurrentTime(), std::move(track)));
}

TaskResult BurnAudioCD(LTaskContext& task, AudioCDBurnJob& job)
{
    std::vector<LAudioCDTrack> tracks = CollectTracks(job.fileSystem);
    job.error = RunOnDriveThread(task, [&](LTaskContext& work) {
        return tracks.empty() ? BurnError::NoTracks : AudioCdBurner(work, job, std::move(tracks)).Burn();
    });
    return ToTaskResult(job.error);
}

} // namespace tolvane
