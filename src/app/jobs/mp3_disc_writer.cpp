#include "app/app_settings.h"
#include "app/compilation/audio_preparation.h"
#include "app/jobs/disc_writer.h"
#include "app/jobs/job_steps.h"
#include "app/work_folders.h"
#include "audio/effects/sound_tasks.h"
#include "audio/writers/mp3_writer.h"
#include "base/path.h"
#include "base/thread.h"
#include "burn/fs/disc_names.h"
#include "burn/jobs/audio_cd_job.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr std::string_view kMp3Extension = ".mp3";

struct Encoding {
    std::string input;
    std::string output;
    Id3TagFields tags;
    TaskResult result = TaskResult::Cancelled; // also for one that was never begun
    int storageError = 0;                      // of a file that could not be written
    int64_t lostMs = 0;                        // of the sound of a damaged lossy file
    bool damaged = false;                      // a lossless file, IsFoundDamaged
    bool atLargestGain = false;                // normalising raised it by no more than its largest gain
    bool outOfMemory = false;                  // and nothing is left of its file
    std::atomic<double> progress = 0;
};

TaskResult NormalizeAndEncode(LTaskContext& thread, int level, Encoding& encoding)
{
    LSoundSource source;
    TaskResult result = OpenTrackSource(thread, encoding.input, source);
    if (result == TaskResult::Done)
        result = CheckTrackSource(thread, source);
    if (result == TaskResult::Done)
        result = NormalizeSoundSource(thread, level, source, &encoding.atLargestGain);
    encoding.damaged = IsFoundDamaged(source);
    if (result != TaskResult::Done)
        return result;
    const LSoundSource decoded = source; // the normalised source is stored sound
    LProgressRecordingContext context(thread, encoding.progress);
    const LSoundWriter writer = CreateMp3FileWriter(encoding.output, ReadMp3EncoderSettings(), source->GetSampleRate(),
                                                    source->GetChannels(), encoding.tags);
    result = WriteSoundToSink(context, {}, source, writer);
    encoding.damaged = IsFoundDamaged(decoded);
    encoding.storageError = writer->GetStorageError();
    decoded->Query(SoundQuery::LostMilliseconds, encoding.lostMs);
    return result;
}

// The tracks are encoded side by side. No new one is begun after a failure.
TaskResult EncodeAll(LTaskContext& task, int level, std::vector<Encoding>& encodings)
{
    std::atomic<size_t> next = 0;
    std::list<LThread> threads;
    while (threads.size() < std::min(GetMp3EncoderThreadCount(), encodings.size())) {
        const bool started = threads.emplace_back("mp3 encoder").Start([&](LThread& thread) {
            for (size_t index; (index = next++) < encodings.size();) {
                Encoding& encoding = encodings[index];
                if (!RunsWithinMemory([&] { encoding.result = NormalizeAndEncode(thread, level, encoding); })) {
                    encoding.result = TaskResult::Failed;
                    encoding.outOfMemory = true;
                    DeleteFile(encoding.output);
                }
                if (encoding.result != TaskResult::Done)
                    next = encodings.size();
            }
        });
        // Those that did start share the work.
        if (!started) {
            const std::string failure = threads.back().GetStartFailure();
            threads.pop_back();
            if (threads.empty())
                return task.ErrorF("%s", failure);
            break;
        }
    }

    constexpr int kProgressIntervalMs = 100;
    task.SetStatusText("Encoding mp3");
    for (const LThread& thread : threads) {
        for (WaitResult wait;
             (wait = task.WaitForSignal(thread.FinishedSignal(), kProgressIntervalMs)) != WaitResult::Ready;) {
            if (wait == WaitResult::Stopped)
                return TaskResult::Cancelled;
            double done = 0;
            for (const Encoding& encoding : encodings)
                done += encoding.progress;
            task.SetProgress(done / double(encodings.size()));
        }
    }
    return TaskResult::Done;
}

// What the track holds in the compilation, with the album of the file that the user added, else the compilation's.
Id3TagFields TagsOfTrack(const TrackItem& item, size_t row, size_t rows, const AlbumText& album)
{
    std::string albumTitle = ReadId3TagFields(item.path).album;
    if (albumTitle.empty())
        albumTitle = album.title;
    return {.title = item.track.title.empty() ? item.name : item.track.title,
            .artist = item.track.performer.empty() ? album.artist : item.track.performer,
            .album = std::move(albumTitle),
            .genre = item.track.genre,
            .trackNumber = int(row + 1),
            .trackCount = int(rows)};
}

uint64_t EstimateEncodedBytes(const std::vector<TrackItem>& tracks)
{
    const Mp3EncoderSettings settings = ReadMp3EncoderSettings();
    uint64_t bytes = 0;
    for (const TrackItem& item : tracks)
        bytes += EstimateMp3Bytes(settings, item.durationMs);
    return bytes;
}

// Players go by the names, so where the names alone would not keep the order of the list, they get numbers. The order
// of the files that the user added counts too: one converted on the way is read from a folder of its own.
bool NamesKeepTheOrder(const std::vector<TrackItem>& tracks, const LStringList& names)
{
    const auto isOutOfOrder = [](const TrackItem& a, const TrackItem& b) { return a.path >= b.path; };
    if (std::adjacent_find(tracks.begin(), tracks.end(), isOutOfOrder) != tracks.end())
        return false;
    // Joliet sorts by character, ISO 9660 in capitals, and players often without regard to case.
    for (const NameRules rules : {NameRules::Joliet, NameRules::Iso9660}) {
        const auto sortsAfter = [rules](const std::string& a, const std::string& b) {
            return ToDiscCharacters(a, rules) >= ToDiscCharacters(b, rules);
        };
        if (std::adjacent_find(names.begin(), names.end(), sortsAfter) != names.end())
            return false;
    }
    return true;
}

std::string NameOnDisc(const TrackItem& item)
{
    std::string name = ReplaceAll(item.name, "/", "_");
    if (!EndsWithNoCase(name, kMp3Extension))
        name += kMp3Extension;
    return name;
}

// A number has as many digits as the last one, and at least two, so that the names sort as numbers do: "MP3100-"
// would come between "MP310-" and "MP311-".
std::string ChooseNameOnDisc(const TrackItem& item, size_t row, size_t rows, bool numbered)
{
    const std::string name = NameOnDisc(item);
    if (numbered) {
        std::string number = IntToString(int64_t(row + 1));
        number.insert(0, std::max<size_t>(IntToString(int64_t(rows)).size(), 2) - number.size(), '0');
        return FormatString("MP3%s-%s", number, name);
    }
    const std::string ownName = GetFileName(item.track.path);
    return EqualsNoCase(ownName, name) ? ownName : name;
}

class Mp3DiscWriter final : public DiscWriter {
public:
    using DiscWriter::DiscWriter;

    BurnErrorCode Write(const std::string& imagePath) override
    {
        if (BurnErrorCode error = m_files.empty() ? CollectFiles() : BurnErrorCode(); error.Failed())
            return error;

        const std::vector<TrackItem>& tracks = m_compilation.Tracks();
        LStringList names;
        std::ranges::transform(tracks, std::back_inserter(names), NameOnDisc);
        const bool numbered = !NamesKeepTheOrder(tracks, names);
        LAbstractFileSystem tree(m_compilation.Label());
        for (size_t row = 0; row < tracks.size(); ++row) {
            const std::optional<FileInfo> file = GetFileInfo(m_files[row]);
            if (!file) {
                m_messages.LogSkipped(m_files[row], "it no longer exists");
                continue;
            }
            auto node = std::make_unique<LFileSystemNode>(m_files[row], false, file->size, file->modified);
            node->SetName(ChooseNameOnDisc(tracks[row], row, tracks.size(), numbered));
            tree.GetRoot().AddChild(std::move(node));
        }
        BurnErrorCode outcome = WriteTree(tree, imagePath, m_compilation.Type());
        outcome.further.insert(outcome.further.end(), m_concealed.begin(), m_concealed.end());
        return outcome;
    }

private:
    BurnErrorCode CollectFiles()
    {
        if (const int level = kNormalizeLevelSetting.Get(); level > 0)
            return EncodeTracks(level);
        const std::vector<TrackItem>& tracks = m_compilation.Tracks();
        for (size_t row = 0; row < tracks.size(); ++row) {
            const TrackItem& item = tracks[row];
            if (item.track.path == item.path) { // the user's own MP3 file, as it is
                m_files.push_back(item.track.path);
            } else if (BurnErrorCode error = TagConversion(item, row); error.Failed()) {
                m_files.clear();
                return error;
            }
            TellConcealedDamage(item, 0);
        }
        return {};
    }

    // A file converted on adding has the tags of its source; on the disc it has the track's.
    BurnErrorCode TagConversion(const TrackItem& item, size_t row)
    {
        if (!m_folder && !MakeRoomyFolder())
            return Refuse("Encoding failed", BurnError::EncodingFailed);
        const std::string output = PathCombine(m_folder.Path(), IntToString(int64_t(row)), kMp3Extension);
        const std::vector<TrackItem>& tracks = m_compilation.Tracks();
        if (!CopyMp3WithTags(item.track.path, output, TagsOfTrack(item, row, tracks.size(), m_compilation.Album()))) {
            m_messages.ShowError(FormatString("Could not write %s", m_messages.Name(output)), "Write Error");
            return Refuse("Encoding failed", BurnError::EncodingFailed);
        }
        m_files.push_back(output);
        return {};
    }

    BurnErrorCode EncodeTracks(int level)
    {
        if (!MakeRoomyFolder())
            return Refuse("Encoding failed", BurnError::EncodingFailed);

        const std::vector<TrackItem>& tracks = m_compilation.Tracks();
        std::vector<Encoding> encodings(tracks.size());
        for (size_t row = 0; row < tracks.size(); ++row) {
            encodings[row].input = tracks[row].track.path;
            encodings[row].output = PathCombine(m_folder.Path(), IntToString(int64_t(row)), kMp3Extension);
            encodings[row].tags = TagsOfTrack(tracks[row], row, tracks.size(), m_compilation.Album());
        }
        const TaskResult result =
            m_messages.RunTask(FormatString("Normalizing Audio to %d%%", level),
                               [&](LTaskContext& task) { return EncodeAll(task, level, encodings); });
        if (result != TaskResult::Done)
            return GetJobOutcome(result, {});
        if (std::ranges::any_of(encodings, &Encoding::outOfMemory))
            return kNoMemoryForJob;

        for (size_t row = 0; row < tracks.size(); ++row) {
            const Encoding& encoding = encodings[row];
            if (encoding.result != TaskResult::Done && encoding.damaged)
                return MakeDamagedSourceError(encoding.input);
            if (encoding.result != TaskResult::Done) {
                if (encoding.storageError != 0)
                    ShowMp3StorageError(m_messages, encoding.output, encoding.storageError);
                else
                    m_messages.ShowError(
                        FormatString("Unable to encode %s after normalization.", m_messages.Name(encoding.input)),
                        "Encoding error");
                return Refuse("Encoding failed", BurnError::EncodingFailed);
            }
            m_files.push_back(encoding.output);
            TellConcealedDamage(tracks[row], encoding.lostMs);
        }
        for (size_t row = 0; row < tracks.size(); ++row) {
            if (encodings[row].atLargestGain)
                LogNearlySilentTrack(m_messages, tracks[row].name);
        }
        return {};
    }

    // By the file that the user added: a track converted on adding lost its sound then, and its MP3 file is whole.
    void TellConcealedDamage(const TrackItem& item, int64_t lostNowMs)
    {
        if (const int64_t lostMs = item.lostMs + lostNowMs; lostMs > 0)
            m_concealed.push_back(MakeConcealedDamageEntry(item.path, lostMs));
    }

    bool MakeRoomyFolder()
    {
        m_folder = MakeWorkFolder("MP3-CD");
        if (m_folder && GetFreeSpace(m_folder.Path()).value_or(0) > EstimateEncodedBytes(m_compilation.Tracks()))
            return true;
        m_messages.ShowError("There is not enough room in the current temporary data folder for .mp3 encoding.  Try "
                             "freeing up some space, or selecting a different temporary data folder in Options.",
                             "Not Enough Free Space");
        return false;
    }

    TemporaryFolder m_folder;
    LStringList m_files;                        // one for each row, once they are ready
    std::vector<BurnErrorCodeData> m_concealed; // damage to lossy files that the encoded files carry
};

} // namespace

std::unique_ptr<DiscWriter> MakeMp3DiscWriter(DiscJobHost& host)
{
    return std::make_unique<Mp3DiscWriter>(host);
}

} // namespace tolvane
