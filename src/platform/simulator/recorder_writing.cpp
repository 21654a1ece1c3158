/*
 * Carries out the commands that change the loaded disc: write parameters, cue sheets, writing,
 * closing, blanking and formatting. Media that can't be overwritten go through m_recording, which
 * holds the open track or session and the next address it will take. SendCueSheet, ReserveTrack or
 * the first Write opens it, Write moves it forward strictly in order, and EndTrack or EndSession
 * turns it into tracks on the disc. Overwritable media skip that state and are written at whatever
 * address the host names, once they are formatted. The stored mode page decides how a CD or DVD-R
 * recording may start, and whether a CD session leaves the disc open for more.
 */
#include "platform/simulator/recorder.h"

namespace tolvane::simulator {
namespace {

constexpr size_t kModeHeaderSize = 8;
constexpr size_t kSubChannelBlock = 96;
constexpr int32_t kOverburnBlocks = 90 * kBlocksPerSecond; // the room that is kept for the lead-out
constexpr int kAudioControlBits = kPreEmphasis | kCopyPermitted | kFourChannels;

// The order matters: WriteParameters casts the low four bits of a page byte to this type, and
// ModeSelect refuses everything from Raw upwards, which takes in the values 4 to 15 that have no
// name here.
enum class WriteType { Packet, TrackAtOnce, SessionAtOnce, Raw };

// The Write Parameters mode page, MMC-5 7.5.
struct WriteParameters {
    // Reads up to page[4], so the page must hold at least five bytes. A page[2] of 0x12, for
    // example, gives SessionAtOnce with testWrite set.
    explicit WriteParameters(ByteSpan page)
        : type(WriteType(page[2] & 0x0F)), testWrite(page[2] & 0x10), multiSession(page[3] >> 6),
          trackMode(page[3] & 0x0F), blockType(page[4] & 0x0F)
    {}

    // The track mode of audio is its control bits.
    bool IsAudio() const { return (trackMode & ~kAudioControlBits) == 0 && blockType == 0; }
    bool IsData() const { return (trackMode == 4 || trackMode == 5) && blockType == 8; }

    WriteType type;
    bool testWrite;
    int multiSession;
    int trackMode;
    int blockType;
};

ScsiSense Recorded(bool succeeded)
{
    return succeeded ? kGood : kWriteError;
}

} // namespace

ScsiSense Recorder::ModeSense()
{
    constexpr uint32_t kCapabilitiesPage = 0x2A;
    if (Field(2, 1) == kCapabilitiesPage)
        return SenseCapabilities();
    if (Field(2, 1) != m_writeParameters[0])
        return kInvalidFieldInCdb;
    ByteWriter out;
    // The length field doesn't count its own two bytes, hence the 2 taken off.
    out.U16Be(kModeHeaderSize - 2 + m_writeParameters.size());
    out.PadTo(kModeHeaderSize);
    out.U8(0x80 | m_writeParameters[0]); // the page can be saved: a bit that the host must clear again
    out.Bytes(ByteSpan(m_writeParameters).subspan(1));
    return Reply(out, Field(7, 2));
}

ScsiSense Recorder::ModeSelect()
{
    constexpr uint32_t kPageFormat = 0x10;
    const ByteSpan list = m_command.toDrive;
    if (Field(1, 1) != kPageFormat)
        return kInvalidFieldInCdb;
    // Both checks come before the list is indexed or cut, and they make the page exactly as long
    // as m_writeParameters, so the copy at the end fits.
    if (list.size() != Field(7, 2) || list.size() != kModeHeaderSize + m_writeParameters.size())
        return kParameterListLength;
    const ByteSpan page = list.subspan(kModeHeaderSize);
    const WriteParameters parameters(page);
    // The first page byte is compared with the stored one, so a host that sends back the 0x80 from
    // ModeSense is refused.
    if (list[0] != 0 || list[1] != 0 || page[0] != m_writeParameters[0] || page[1] != m_writeParameters[1] ||
        parameters.testWrite || parameters.type >= WriteType::Raw || !(parameters.IsAudio() || parameters.IsData()))
        return kInvalidParameter;
    // The page must stay as it was while a recording is open, because EndSession reads
    // multiSession from it only at the end.
    if (m_recording)
        return kCommandSequenceError;
    std::ranges::copy(page, m_writeParameters.begin());
    return kGood;
}

ScsiSense Recorder::SendCueSheet()
{
    const WriteParameters parameters(m_writeParameters);
    if (m_command.toDrive.size() != Field(6, 3))
        return kParameterListLength;
    if (!m_disc->Kind().IsCd() || parameters.type != WriteType::SessionAtOnce || !m_disc->Tracks().empty() ||
        m_recording)
        return kCommandSequenceError;
    std::optional<SessionPlan> plan = ParseCueSheet(m_command.toDrive);
    if (!plan)
        return kInvalidParameter;
    const int32_t end = plan->tracks.back().End();
    // The end of the last track may pass the capacity by up to 90 seconds; that end then becomes
    // the limit for Write, in place of the capacity.
    if (end > m_disc->Capacity() + kOverburnBlocks)
        return kAddressOutOfRange;
    // A copy, since the plan that holds this track is moved into the recording below.
    const Track first = plan->tracks.front();
    // With CD-Text the host starts in the lead-in, and Write hands those blocks to WriteLeadIn
    // until the pause at -kTwoSeconds. Without it, the host starts at that pause.
    const int32_t next = plan->hasCdText ? kLeadInStart : -kTwoSeconds;
    m_recording = Recording{first, next, end, std::move(plan)};
    return kGood;
}

// Opens a track at the next free address and replaces m_recording, so callers first check that
// none is open.
ScsiSense Recorder::BeginTrack()
{
    const WriteParameters parameters(m_writeParameters);
    const Family family = m_disc->Kind().family;
    if (!IsAppendable())
        return kInvalidAddressForWrite;
    // Session-At-Once on a CD has to start with SendCueSheet, so getting here in that mode means
    // the cue sheet was left out.
    if (family == Family::Cd && parameters.type != WriteType::TrackAtOnce)
        return parameters.type == WriteType::SessionAtOnce ? kCommandSequenceError : kIllegalModeForTrack;
    if (family == Family::DvdDash &&
        (parameters.type != WriteType::SessionAtOnce || !parameters.IsData() || !m_disc->Tracks().empty()))
        return kIllegalModeForTrack;
    if (m_disc->Tracks().size() == kMostCdTracks)
        return kNoMoreTracks;
    const int32_t start = NextTrackStart();
    const bool audio = family == Family::Cd && parameters.IsAudio();
    // The pause is the gap that NextTrackStart adds: two seconds on a CD that already has tracks,
    // otherwise 0. No reserved end is set, so Write falls back on the capacity.
    m_recording = Recording{{.audio = audio,
                             .pause = start - m_disc->LeadOut(),
                             .start = start,
                             .control = uint8_t(audio ? parameters.trackMode : 0)},
                            start};
    return kGood;
}

ScsiSense Recorder::ReserveTrack()
{
    const int64_t size = Field(5, 4);
    if (m_recording)
        return kCommandSequenceError;
    // The size is 64 bits wide, so adding a large request to the start can't wrap round and pass
    // the check.
    if (size < (m_disc->Kind().IsCd() ? kShortestCdTrack : 1) || NextTrackStart() + size > m_disc->Capacity())
        return kInvalidFieldInCdb;
    const ScsiSense sense = BeginTrack();
    // Only after BeginTrack, which builds a new recording without a reservation.
    if (sense == kGood)
        m_recording->reservedEnd = m_recording->next + size;
    return sense;
}

ScsiSense Recorder::Write()
{
    const auto address = int32_t(Field(2, 4));
    const uint32_t count = Field(7, 2);
    if (m_disc->Kind().IsOverwritable())
        return Overwrite(address, count);
    if (!m_recording) {
        if (m_disc->Kind().family == Family::DvdDash)
            return kCommandSequenceError; // Disc-At-Once needs the size beforehand
        if (const ScsiSense sense = BeginTrack(); sense != kGood)
            return sense;
    }

    Recording& recording = *m_recording;
    // Blocks are taken strictly in sequence, with no gaps and no rewriting.
    if (address != recording.next)
        return kInvalidAddressForWrite;
    if (address < -kTwoSeconds)
        return WriteLeadIn(count);
    const size_t blockSize = recording.track.audio ? kAudioBlock : kDataBlock;
    if (m_command.toDrive.size() != count * blockSize)
        return kIllegalModeForTrack;
    if (address + int32_t(count) > recording.reservedEnd.value_or(m_disc->Capacity()))
        return kAddressOutOfRange;

    // The position moves on before anything is stored, so after a failed write the same address is
    // no longer accepted.
    recording.next += int32_t(count);
    // The disc is set to unfinished before the first blocks are stored, unless its folder carries
    // the mark already.
    if (!m_folder.Has(kUnfinishedMark) && !m_disc->SetFinished(false))
        return kWriteError;
    // The first pause lies before address 0, where the files of the disc begin.
    const ByteSpan kept = m_command.toDrive.subspan(std::clamp(-address, 0, int32_t(count)) * blockSize);
    // A write of 16 blocks at -10 drops the first 10 and stores the other 6 at address 0. One that
    // lies wholly in the pause keeps nothing and succeeds without storing data.
    return Recorded(kept.empty() || m_disc->Write(recording.track.audio, std::max(address, 0), kept));
}

ScsiSense Recorder::Overwrite(int32_t address, uint32_t count)
{
    if (!m_disc->IsFormatted())
        return kMediumNotFormatted;
    if (m_command.toDrive.size() != count * kDataBlock)
        return kIllegalModeForTrack;
    // Widened to 64 bits so that an address near the top of the range can't wrap past the check.
    if (address < 0 || int64_t{address} + count > m_disc->Capacity())
        return kAddressOutOfRange;
    return Recorded(m_disc->Write(false, address, m_command.toDrive));
}

ScsiSense Recorder::WriteLeadIn(uint32_t count)
{
    Recording& recording = *m_recording;
    // A write may end exactly where the pause begins but not run into it, as blocks there have
    // another size.
    if (m_command.toDrive.size() != count * kSubChannelBlock || recording.next + int32_t(count) > -kTwoSeconds)
        return kIllegalModeForTrack;
    recording.leadIn.insert(recording.leadIn.end(), m_command.toDrive.begin(), m_command.toDrive.end());
    recording.next += int32_t(count);
    // The packs are extracted only once the whole lead-in has been collected.
    if (recording.next < -kTwoSeconds)
        return kGood;
    const std::optional<LByteBuffer> packs = ExtractCdTextPacks(recording.leadIn);
    return packs ? Recorded(m_disc->SetCdTextPacks(*packs)) : kInvalidParameter;
}

ScsiSense Recorder::EndTrack()
{
    // Copied out because the reset below destroys the recording.
    Track track = m_recording->track;
    track.length = m_recording->next - track.start;
    m_recording.reset();
    // A recording that never got past the start of its track, such as one broken off in the pause,
    // adds no track and is no error.
    if (track.length <= 0)
        return kGood;
    if (m_disc->Kind().IsCd() && track.length < kShortestCdTrack) {
        const LByteBuffer padding((kShortestCdTrack - track.length) * (track.audio ? kAudioBlock : kDataBlock));
        // track.End() still reflects the blocks written, so the padding follows them directly; the
        // length is raised only afterwards.
        if (!m_disc->Write(track.audio, track.End(), padding))
            return kWriteError;
        track.length = kShortestCdTrack;
    }
    return Recorded(m_disc->AddTrack(track));
}

// Writing at once needs no closing. A session that breaks off leaves a disc that takes nothing more.
ScsiSense Recorder::EndSession()
{
    // A DVD-R recording has no session plan and always takes this branch. So does a cue sheet
    // session that stopped short: what was written from its first track on becomes a single track,
    // and the disc is finished if it has any track.
    if (!m_recording->session || m_recording->next != m_recording->reservedEnd) {
        const ScsiSense sense = EndTrack();
        return sense != kGood || m_disc->Tracks().empty() ? sense : Recorded(m_disc->SetFinished(true));
    }
    const SessionPlan session = *std::exchange(m_recording, std::nullopt)->session;
    const std::vector<Track>& tracks = session.tracks;
    m_disc->SetCatalogue(session.catalogue);
    // all_of stops at the first track that can't be added, and the finished state is then left
    // alone.
    return Recorded(std::ranges::all_of(tracks, [this](const Track& track) { return m_disc->AddTrack(track); }) &&
                    m_disc->SetFinished(WriteParameters(m_writeParameters).multiSession == 0));
}

ScsiSense Recorder::SynchronizeCache()
{
    const Family family = m_disc->Kind().family;
    ScsiSense sense = kGood;
    // DVD+R and BD-R match neither branch: their track stays open for further writes until
    // CloseTrack ends it.
    if (m_recording && (m_recording->session || family == Family::DvdDash))
        sense = EndSession();
    else if (m_recording && family == Family::Cd)
        sense = EndTrack();
    return sense == kGood ? Busy(Field(1, 1) & 0x02) : sense;
}

ScsiSense Recorder::CloseTrackOrSession()
{
    const auto function = uint8_t(Field(2, 1) & 0x07);
    const ScsiSense sense = function == 1 ? CloseTrack(Field(4, 2)) : CloseSession(function);
    return sense == kGood ? Busy(Field(1, 1) & 0x01) : sense;
}

ScsiSense Recorder::CloseTrack(uint32_t number)
{
    if (!IsAppendable() || (m_recording && m_recording->session))
        return kCommandSequenceError;
    // Only the last track can be closed. With three tracks on the disc and a fourth being recorded
    // the number must be 4; with nothing being recorded it must be 3, and the call succeeds with
    // nothing left to do. The test for 0 matters on an empty disc, where the sum is 0 too.
    if (number == 0 || number != m_disc->Tracks().size() + (m_recording ? 1 : 0))
        return kInvalidFieldInCdb;
    return m_recording ? EndTrack() : kGood;
}

ScsiSense Recorder::CloseSession(uint8_t function)
{
    constexpr uint8_t kCloseSession = 2;
    constexpr uint8_t kFinalizeWithMinimalRadius = 5;
    constexpr uint8_t kFinalize = 6;
    const Family family = m_disc->Kind().family;
    if (family == Family::DvdPlusRw)
        return function == kCloseSession ? kGood : kInvalidFieldInCdb;
    const bool finalize = (family == Family::DvdPlusR && function == kFinalizeWithMinimalRadius) ||
                          ((family == Family::DvdPlusR || family == Family::BluRayR) && function == kFinalize);
    if (!finalize && function != kCloseSession)
        return kInvalidFieldInCdb;
    if (m_recording)
        return kIncompleteTrackInSession;
    if (!IsAppendable() || m_disc->Tracks().empty())
        return kCommandSequenceError;
    // Closing without finalizing leaves DVD+R and BD-R appendable. A CD has no finalize function
    // here, so its mode page decides: multiSession 0 finishes the disc.
    return Recorded(m_disc->SetFinished(
        finalize || (family == Family::Cd && WriteParameters(m_writeParameters).multiSession == 0)));
}

ScsiSense Recorder::Blank()
{
    if (!m_disc->Kind().rewritable || m_disc->Kind().IsOverwritable())
        return kCannotWriteMedium;
    // Types 0 and 1 are accepted and have the same effect.
    if ((Field(1, 1) & 0x07) > 1)
        return kInvalidFieldInCdb;
    // An open recording is dropped without becoming a track.
    m_recording.reset();
    return m_disc->Blank() ? Busy(Field(1, 1) & 0x10) : kWriteError;
}

ScsiSense Recorder::FormatUnit()
{
    constexpr uint32_t kWithParameterList = 0x11;
    constexpr size_t kListSize = 12;
    if (!m_disc->Kind().IsOverwritable())
        return kCannotWriteMedium;
    if (Field(1, 1) != kWithParameterList)
        return kInvalidFieldInCdb;
    if (m_command.toDrive.size() != kListSize)
        return kParameterListLength;
    ByteReader in(m_command.toDrive);
    const bool immediate = in.U16Be() & 0x02;
    const uint16_t descriptorLength = in.U16Be();
    const uint32_t blocks = in.U32Be();
    // The type sits in the upper six bits, as ReadFormatCapacities reports it.
    const int type = in.U8() >> 2;
    const uint32_t parameter = in.U24Be();
    const Family family = m_disc->Kind().family;
    const FormatType format = FormatTypeOf(family);
    // Only a format of the full capacity is accepted; for DVD+RW a block count of all ones means
    // the same.
    const bool wholeDisc =
        blocks == uint32_t(m_disc->Capacity()) || (family == Family::DvdPlusRw && blocks == UINT32_MAX);
    const bool valid = type == format.type && parameter == format.parameter && wholeDisc;
    if (descriptorLength != 8 || !valid)
        return kInvalidParameter;
    // The formatting is already done when Busy is called with the host's immediate flag.
    return m_disc->Format() ? Busy(immediate, kFormatInProgress) : kWriteError;
}

} // namespace tolvane::simulator
