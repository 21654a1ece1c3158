/*
 * Keeps a simulated disc as files in a folder: one for data, one for audio, a cue file for the
 * audio tracks, and marks for states that the files cannot show. The constructor rebuilds the
 * track list from them, and later changes go both to memory and to the folder. Block addresses run
 * across the whole disc, so each access subtracts the origin of the data or audio file to find its
 * offset.
 */
#include "platform/simulator/disc.h"

#include "base/file.h"
#include "base/file_system.h"
#include "base/format.h"

#include <fcntl.h>
#include <unistd.h>

namespace tolvane::simulator {
namespace {

// Minutes, seconds and blocks. At a CD's 75 blocks a second, 4660 blocks are 62 seconds and 10
// blocks, or "01:02:10".
std::string FormatCueTime(int32_t blocks)
{
    const int32_t seconds = blocks / kBlocksPerSecond;
    return FormatString("%02d:%02d:%02d", seconds / 60, seconds % 60, blocks % kBlocksPerSecond);
}

int32_t ParseCueTime(std::string_view text)
{
    const std::vector<std::string_view> fields = Split(text, ':');
    // A time without exactly three fields counts as the start of the file.
    if (fields.size() != 3)
        return 0;
    return (ParseInt(fields[0]) * 60 + ParseInt(fields[1])) * kBlocksPerSecond + ParseInt(fields[2]);
}

// The words of a cue file's FLAGS line.
constexpr std::pair<std::string_view, uint8_t> kCueFlags[] = {
    {"PRE", kPreEmphasis}, {"DCP", kCopyPermitted}, {"4CH", kFourChannels}};

uint8_t ParseCueFlags(std::span<const std::string_view> words)
{
    uint8_t control = 0;
    for (const auto& [word, bit] : kCueFlags)
        control |= std::ranges::find(words, word) != words.end() ? bit : 0;
    return control;
}

std::string FormatCueFlags(uint8_t control)
{
    LStringList words;
    for (const auto& [word, bit] : kCueFlags) {
        if (control & bit)
            words.emplace_back(word);
    }
    return words.empty() ? std::string() : FormatString("    FLAGS %s\n", Join(words, " "));
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool IsCatalogueNumber(std::string_view text)
{
    return text.size() == 13 && std::ranges::all_of(text, IsDigit);
}

// The country and the owner in letters and digits, the year and the number in digits.
bool IsIsrc(std::string_view text)
{
    const auto letterOrDigit = [](char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z'); };
    return text.size() == 12 && std::all_of(text.begin(), text.begin() + 5, letterOrDigit) &&
           std::all_of(text.begin() + 5, text.end(), IsDigit);
}

Disc::Disc(DriveFolder folder, const MediumKind& kind)
    : m_folder(std::move(folder)), m_kind(kind), m_capacity(int32_t(kind.capacity))
{
    if (const int stated = ParseInt(m_folder.ReadText(kCapacityFile)); stated > 0)
        m_capacity = stated;
    // Rounds up, so that a partly filled last block counts: with blocks of 2048 bytes, a file of
    // 5000 bytes has 3.
    const auto dataBlocks =
        int32_t((GetFileSize(m_folder.PathOf(kDataFile)).value_or(0) + kDataBlock - 1) / kDataBlock);
    if (kind.IsOverwritable()) {
        // A formatted disc is one track over its full capacity, however little the data file
        // holds. Without that track it counts as unformatted.
        if (dataBlocks > 0 || m_folder.Has(kFormattedMark) || kind.family == Family::RestrictedOverwrite)
            m_tracks.push_back({.length = m_capacity});
        m_formatted = m_finished = !m_tracks.empty();
        return;
    }
    const bool dataAfterMusic = kind.IsCd() && m_folder.Has(kDataAfterMusicMark);
    if (dataBlocks > 0 && !dataAfterMusic) {
        m_tracks.push_back({.length = dataBlocks});
        m_audioOrigin = LeadOut() + kTwoSeconds;
    }
    if (kind.IsCd())
        LoadCueFile();
    // Between the sessions lie the first one's lead-out, the second one's lead-in and its pregap.
    if (dataBlocks > 0 && dataAfterMusic) {
        m_dataOrigin = LeadOut() + kSessionGap;
        m_tracks.push_back({.start = m_dataOrigin, .length = dataBlocks});
        m_sessions = 2;
    }
    // A disc without tracks is never finished; one with tracks is, unless the mark says otherwise.
    m_finished = !m_tracks.empty() && !m_folder.Has(kUnfinishedMark);
}

// Adds a track at each INDEX 01 line. FLAGS and ISRC come before that line, so they are held until
// then and cleared at the next TRACK. Lines it does not know are passed over.
void Disc::LoadCueFile()
{
    const int32_t end = m_audioOrigin + int32_t(GetFileSize(m_folder.PathOf(kAudioFile)).value_or(0) / kAudioBlock);
    const std::string text = m_folder.ReadText(kCueFile);
    std::optional<int32_t> pauseStart;
    uint8_t control = 0;
    std::string isrc;
    for (const std::string_view line : SplitLines(text)) {
        const std::vector<std::string_view> words = Split(Trim(line), ' ');
        if (!words.empty() && words[0] == "TRACK") {
            control = 0;
            isrc.clear();
        }
        if (!words.empty() && words[0] == "FLAGS")
            control = ParseCueFlags(words);
        if (words.size() == 2 && words[0] == "CATALOG" && IsCatalogueNumber(words[1]))
            m_catalogue = words[1];
        if (words.size() == 2 && words[0] == "ISRC" && IsIsrc(words[1]))
            isrc = words[1];
        if (words.size() != 3 || words[0] != "INDEX")
            continue;
        const int32_t address = m_audioOrigin + ParseCueTime(words[2]);
        // Higher indexes are points inside the track that INDEX 01 has already added.
        if (ParseInt(words[1]) > 1) {
            if (!m_tracks.empty())
                m_tracks.back().indexes.push_back(address);
            continue;
        }
        if (ParseInt(words[1]) == 0) {
            pauseStart = address;
            continue;
        }
        // With INDEX 00 at 1000 and INDEX 01 at 1150 the pause is 150, and a previous track that
        // starts at 0 is cut to 1000 blocks. Without an INDEX 00 the pause is 0. Each new track
        // first reaches to the end of the audio file, until the next one shortens it.
        const int32_t pause = address - std::exchange(pauseStart, std::nullopt).value_or(address);
        if (!m_tracks.empty() && m_tracks.back().audio)
            m_tracks.back().length = address - pause - m_tracks.back().start;
        m_tracks.push_back({true, pause, address, end - address, control, {}, isrc});
    }
}

// Rewrites the whole file in a form that LoadCueFile reads back. Times count from the start of the
// audio file, and numbers count audio tracks only, so the first one after a data track is 01.
bool Disc::SaveCueFile() const
{
    std::string text;
    if (m_folder.Has(kCdTextFile))
        text += FormatString("CDTEXTFILE \"%s\"\n", kCdTextFile);
    if (!m_catalogue.empty())
        text += FormatString("CATALOG %s\n", m_catalogue);
    text += FormatString("FILE \"%s\" BINARY\n", kAudioFile);
    int number = 0;
    for (const Track& track : m_tracks) {
        if (!track.audio)
            continue;
        text += FormatString("  TRACK %02d AUDIO\n", ++number);
        text += FormatCueFlags(track.control);
        if (!track.isrc.empty())
            text += FormatString("    ISRC %s\n", track.isrc);
        const int32_t start = track.start - m_audioOrigin;
        // A pause that lies before the start of the audio file cannot be written down. A track at
        // 0 with a pause of 150 is clamped to 0 and gets no INDEX 00.
        if (const int32_t pauseStart = std::max(0, start - track.pause); pauseStart < start)
            text += FormatString("    INDEX 00 %s\n", FormatCueTime(pauseStart));
        text += FormatString("    INDEX 01 %s\n", FormatCueTime(start));
        for (size_t i = 0; i < track.indexes.size(); ++i)
            text += FormatString("    INDEX %02d %s\n", int(i) + 2, FormatCueTime(track.indexes[i] - m_audioOrigin));
    }
    return WriteWholeFile(m_folder.PathOf(kCueFile), text);
}

LByteBuffer Disc::CdTextPacks() const
{
    return ReadWholeFile(m_folder.PathOf(kCdTextFile)).value_or(LByteBuffer());
}

// Opens the file on first use, creating it if need be, and keeps it open until Blank. If writing
// is not permitted, it is opened for reading alone.
int Disc::FileFor(bool audio)
{
    Descriptor& file = audio ? m_audio : m_data;
    const std::string path = m_folder.PathOf(audio ? kAudioFile : kDataFile);
    if (!file)
        file = Descriptor(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!file)
        file = OpenForReading(path);
    return file.Get();
}

// The address must not lie before the file's origin, since the difference becomes unsigned. With
// an origin of 1000, address 1010 is ten blocks into the file.
uint64_t Disc::OffsetOf(bool audio, int32_t address) const
{
    return audio ? uint64_t(address - m_audioOrigin) * kAudioBlock : uint64_t(address - m_dataOrigin) * kDataBlock;
}

bool Disc::Read(bool audio, int32_t address, MutableByteSpan blocks)
{
    std::ranges::fill(blocks, 0);
    // A missing file reads as zeros. It is checked for here because FileFor would create it.
    if (!m_folder.Has(audio ? kAudioFile : kDataFile))
        return true;
    return ReadAllAt(FileFor(audio), OffsetOf(audio, address), blocks).has_value();
}

bool Disc::Write(bool audio, int32_t address, ByteSpan blocks)
{
    // Zeros that fall inside the file are written like other data, since they replace what is
    // there.
    const int file = FileFor(audio);
    const uint64_t offset = OffsetOf(audio, address);
    // Zeros beyond the end become a hole, so that erasing a whole disc takes no space.
    if (off_t(offset) >= lseek(file, 0, SEEK_END) && AsText(blocks).find_first_not_of('\0') == std::string_view::npos)
        return ftruncate(file, off_t(offset + blocks.size())) == 0;
    return WriteAllAt(file, offset, blocks);
}

bool Disc::AddTrack(const Track& track)
{
    m_tracks.push_back(track);
    // Data tracks need no saving: the constructor works them out from the size of the data file.
    return !track.audio || SaveCueFile();
}

bool Disc::SetCdTextPacks(ByteSpan packs)
{
    // The cue file mentions the packs only if they are there when it is saved, so setting them
    // does not update an existing one.
    return WriteWholeFile(m_folder.PathOf(kCdTextFile), packs);
}

bool Disc::SetFinished(bool finished)
{
    m_finished = finished;
    return m_folder.SetMark(kUnfinishedMark, !finished);
}

bool Disc::Format()
{
    if (!Blank())
        return false;
    m_tracks.push_back({.length = m_capacity});
    m_formatted = m_finished = true;
    // The data file is gone after Blank, so this mark is what brings the track back when the
    // folder is next loaded.
    return m_folder.SetMark(kFormattedMark, true);
}

bool Disc::Blank()
{
    // The files must be closed before they are deleted, or later writes would go to the deleted
    // ones through the descriptors still open.
    m_data.Close();
    m_audio.Close();
    m_tracks.clear();
    m_audioOrigin = 0;
    m_dataOrigin = 0;
    m_sessions = 1;
    m_finished = false;
    m_catalogue.clear();
    return std::ranges::all_of(
        std::array{kDataFile, kAudioFile, kCueFile, kCdTextFile, kUnfinishedMark, kDataAfterMusicMark},
        [this](std::string_view file) { return DeleteFile(m_folder.PathOf(file)); });
}

} // namespace tolvane::simulator
