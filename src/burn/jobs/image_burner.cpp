/*
 * Burns one image as a single track and, if the settings ask for it, verifies and ejects the disc.
 * Check claims the drive and settles the recording method, the padded size and the CD write mode,
 * on which the later steps depend. Record then feeds the sectors through a Recording, which reads
 * ahead, prepares the disc and writes, and Finalize closes the disc as its method requires.
 * BurnImageToDrive runs all of this on the drive thread.
 */
#include "burn/jobs/image_burner.h"

#include "burn/device/cd_format.h"
#include "burn/device/drive_thread.h"
#include "burn/device/media_profiles.h"
#include "burn/jobs/recording.h"
#include "burn/jobs/verifier.h"

namespace tolvane {
namespace {

using mmc::CloseFunction;
using mmc::TrackKind;
using mmc::WriteType;

constexpr int kOnlyTrack = 1;

// DVDs and Blu-ray discs are written in whole blocks of error correction, and a CD track has a least length.
uint64_t PaddedSize(uint64_t sectors, MediaClass mediaClass)
{
    if (mediaClass == MediaClass::Cd)
        return std::max<uint64_t>(sectors, cd::kShortestTrack);
    const uint32_t block = mediaClass == MediaClass::Dvd ? 16 : 32;
    // Rounds up to whole blocks: 100 sectors become 115 / 16 * 16 = 112 on a DVD and 131 / 32 * 32
    // = 128 on a Blu-ray disc.
    return (sectors + block - 1) / block * block;
}

class ImageBurner {
public:
    ImageBurner(LTaskContext& task, SectorSource& image, const LDiskBurnSettings& settings)
        : m_task(task), m_image(image), m_settings(settings), m_drive(task, settings)
    {}

    BurnErrorCode Burn(CompilationType type)
    {
        if (BurnErrorCode error = Check(type); error.Failed())
            return error;
        // With verification, writing fills only this share of the progress, and the verifier
        // continues from there.
        const double writingShare = m_settings.verify ? kWritingShareBeforeVerifying : 1;
        if (BurnErrorCode error = Record(writingShare); error.Failed())
            return error;

        const BurnErrorCode outcome =
            m_settings.verify ? m_verifier.Verify(m_task, m_drive.Connection(), writingShare) : BurnErrorCode();
        // A cancelled verification still leaves a complete disc, so it is ejected like a good one.
        // After any other failure the disc stays in the drive.
        if (m_settings.loadEject && (!outcome.Failed() || outcome.Is(BurnError::VerificationCancelled)))
            m_drive.Eject();
        return outcome;
    }

    const std::optional<Overburn>& OverburnDone() const { return m_overburn; }

private:
    BurnErrorCode Check(CompilationType type)
    {
        // Tested first because it needs no drive. Padding would otherwise turn an empty image into
        // a track of zeros.
        if (m_image.SectorCount() == 0)
            return {BurnError::ImageUnreadable, "it is empty"};
        if (BurnErrorCode error = m_drive.Claim(); error.Failed())
            return error;
        if (BurnErrorCode error = CheckDiscForBurning(m_drive, type); error.Failed())
            return error;

        const DriveState& state = m_drive.State();
        const uint64_t sectors = PaddedSize(m_image.SectorCount(), GetMediaTypeClass(state.mediaType));
        m_method = state.method;
        m_sectors = uint32_t(sectors);
        // Track-At-Once is preferred, but it needs 5 sectors more. On a CD with a capacity of
        // 359844, an image of 359842 sectors would need 359847, so it is written Session-At-Once
        // if the drive can do that.
        m_cdAtOnce = state.IsCd() && state.capabilities.sessionAtOnce && CheckSpace(m_drive, sectors, false).Failed();
        // Noted before CheckSpace has allowed it, which does no harm: the caller gets it only
        // after a burn that succeeded.
        if (sectors > state.capacity)
            m_overburn = Overburn{state.mediaType, m_sectors, state.capacity};
        return CheckSpace(m_drive, sectors, m_cdAtOnce);
    }

    BurnErrorCode Record(double progressScale)
    {
        std::vector<SectorRun> runs;
        // Without a fill function this run is all zeros. Each WriteRun takes one run, so Begin
        // must write this one before Record writes the image.
        if (m_cdAtOnce)
            runs.push_back({cd::kPregap, kSectorSize});
        runs.push_back({m_sectors, kSectorSize, std::bind_front(&ImageBurner::ReadImage, this)});
        Recording recording(m_drive, std::move(runs), progressScale);
        if (m_settings.verify)
            recording.RememberFor(m_verifier);
        // Waits for the read-ahead before it erases or formats, so a source that fails at once
        // leaves the disc untouched.
        if (BurnErrorCode error = recording.Prepare(); error.Failed())
            return error;

        m_task.SetStatusText("Writing Data to Disc");
        if (BurnErrorCode error = Begin(recording); error.Failed())
            return error;
        if (BurnErrorCode error = recording.WriteRun(); error.Failed())
            return error;

        m_task.SetStatusText("Finalizing this disc");
        // The drive must have written out its cache before the track can be closed.
        if (BurnErrorCode error = recording.Flush(); error.Failed())
            return error;
        return Finalize(recording);
    }

    BurnErrorCode ReadImage(uint32_t first, MutableByteSpan sectors)
    {
        // The buffer arrives zeroed, so padding needs no work. For an image of 100 sectors padded
        // to 112, a read of all 112 fills the first 100 and leaves 12 as zeros.
        if (first >= m_image.SectorCount())
            return {};
        const size_t remaining = size_t{m_image.SectorCount() - first} * kSectorSize;
        sectors = sectors.first(std::min(sectors.size(), remaining));
        return m_image.Read(first, sectors);
    }

    // The plus formats, DVD-RAM and Blu-ray know no write parameters.
    BurnErrorCode Begin(Recording& recording) const
    {
        if (m_method == RecordingMethod::DiscAtOnce) {
            const BurnErrorCode error = recording.SetWriteMode(WriteType::SessionAtOnce, TrackKind::DvdData);
            // The size is reserved before the first write and must be the padded one, as that is
            // what gets written.
            return error.Failed() ? error : recording.ReserveTrack(m_sectors);
        }
        if (m_method != RecordingMethod::Cd)
            return {};
        if (!m_cdAtOnce)
            return recording.SetWriteMode(WriteType::TrackAtOnce, TrackKind::CdData);

        if (BurnErrorCode error = recording.SetWriteMode(WriteType::SessionAtOnce, TrackKind::CdData); error.Failed())
            return error;
        const CueTrack track{cd::kPregap, m_sectors};
        const BurnErrorCode error = recording.SendCueSheet({&track, 1}, CueContent::Data);
        // The cue sheet puts the write address at the start of the pregap. Writing that run brings
        // it to sector 0, where the image begins.
        return error.Failed() ? error : recording.WriteRun();
    }

    BurnErrorCode Finalize(Recording& recording)
    {
        const auto closeTrackAnd = [&recording](CloseFunction function) {
            const BurnErrorCode error = recording.CloseTrack(kOnlyTrack);
            return error.Failed() ? error : recording.CloseSession(function);
        };
        switch (m_method) {
        case RecordingMethod::Cd:
            // The cue sheet has already described the whole session, so the flush leaves nothing
            // to close.
            return m_cdAtOnce ? BurnErrorCode() : closeTrackAnd(CloseFunction::Session);
        case RecordingMethod::DvdPlusR:
            return closeTrackAnd(CloseFunction::FinalizeWithMinimalRadius);
        case RecordingMethod::BluRayR:
            return closeTrackAnd(CloseFunction::Finalize);
        case RecordingMethod::DvdPlusRw:
            return m_drive.StopBackgroundFormat();
        case RecordingMethod::DiscAtOnce:
        case RecordingMethod::FormattedOnce:
        case RecordingMethod::RestrictedOverwrite:
        case RecordingMethod::None:
            break;
        }
        return {};
    }

    LTaskContext& m_task;
    SectorSource& m_image;
    const LDiskBurnSettings& m_settings;
    ClaimedDrive m_drive;
    Verifier m_verifier;
    RecordingMethod m_method = RecordingMethod::None;
    uint32_t m_sectors = 0; // the image and its padding
    std::optional<Overburn> m_overburn;
    bool m_cdAtOnce = false;
};

} // namespace

BurnErrorCode BurnImageToDrive(LTaskContext& task, SectorSource& image, CompilationType type,
                               const LDiskBurnSettings& settings, std::optional<Overburn>* overburn)
{
    return RunOnDriveThread(task, [&](LTaskContext& work) {
        ImageBurner burner(work, image, settings);
        const BurnErrorCode outcome = burner.Burn(type);
        // Left as it was when the burn or its verification failed or was cancelled. A successful
        // burn within the capacity clears it.
        if (overburn && !outcome.Failed())
            *overburn = burner.OverburnDone();
        return outcome;
    });
}

} // namespace tolvane
