#include "audio/readers/audacity_project.h"

#include "audio/effects/sound_effects.h"
#include "audio/effects/stereo_join.h"
#include "audio/readers/au_reader.h"
#include "audio/store/stored_audio.h"
#include "base/file.h"
#include "base/format.h"
#include "base/path.h"
#include "base/xml.h"

#include <cmath>
#include <map>

namespace tolvane {
namespace {

// Keeps the arithmetic on numbers from the file far from overflowing.
constexpr int64_t kMaxFrames = int64_t{1} << 40;
constexpr double kMaxRate = 1e7;
constexpr size_t kMaxTracks = 256;

constexpr double kMaxSeconds = kMaxFrames / kMaxRate;
constexpr double kMaxGain = 1000;

// The elements that the reader takes; nothing else of a project is kept, however much of it the file repeats.
constexpr XmlChildLimit kProjectElements[] = {
    {.name = "wavetrack", .most = SIZE_MAX},         {.name = "waveclip", .most = SIZE_MAX},
    {.name = "sequence", .most = SIZE_MAX},          {.name = "waveblock", .most = SIZE_MAX},
    {.name = "simpleblockfile", .most = SIZE_MAX},   {.name = "silentblockfile", .most = SIZE_MAX},
    {.name = "pcmaliasblockfile", .most = SIZE_MAX}, {.name = "odpcmaliasblockfile", .most = SIZE_MAX},
    {.name = "envelope", .most = SIZE_MAX},          {.name = "controlpoint", .most = SIZE_MAX},
};
constexpr double kLeastEnvelopeGain = 1e-7;

// The gain of a clip by the frame of its track. Between two points it changes evenly in decibels.
using Envelope = std::map<int64_t, double>;

double GainAt(const Envelope& envelope, int64_t frame)
{
    const auto after = envelope.upper_bound(frame);
    if (after == envelope.begin())
        return after == envelope.end() ? 1 : after->second;
    const auto before = std::prev(after);
    if (after == envelope.end())
        return before->second;
    const double share = static_cast<double>(frame - before->first) / static_cast<double>(after->first - before->first);
    return before->second * std::pow(after->second / before->second, share);
}

// A stretch of a track, and where its samples are.
struct Block {
    int64_t start = 0;
    int64_t frames = 0;
    std::string path;     // empty for silence
    bool isAlias = false; // the path is a whole recording, not a block file
    int64_t fileStart = 0;
    int channel = 0;
    std::shared_ptr<const Envelope> envelope; // of its clip
};

// What a file that the project names turned out to be, in words that follow the project's name.
struct Refusal {
    SoundState state = SoundState::Usable;
    std::string text;

    explicit operator bool() const { return state != SoundState::Usable; }
};

constexpr std::string_view kFailsItsChecks =
    "its sound fails the checks that its format carries, or ends before the length that the file states";

struct Track {
    int sampleRate = 0;
    float gain = 1;
    std::vector<Block> blocks;

    double Seconds() const
    {
        int64_t end = 0;
        for (const Block& block : blocks)
            end = std::max(end, block.start + block.frames);
        return static_cast<double>(end) / sampleRate;
    }
};

int64_t FrameAttribute(const LXmlNode& node, std::string_view name)
{
    return std::clamp<int64_t>(ParseNumber(node.GetAttribute(name)), 0, kMaxFrames);
}

double RealAttribute(const LXmlNode& node, std::string_view name, double fallback, double limit)
{
    const double value = StringToDouble(ReplaceAll(node.GetAttribute(name), ",", ".")).value_or(fallback);
    return std::abs(value) <= limit ? value : fallback;
}

// "e0102abc.au" lies in e01/d02; old projects keep all their files in the one folder.
std::string FindBlockFile(const std::string& dataFolder, const std::string& name)
{
    if (!IsPlainFileName(name) || name.size() < 5)
        return dataFolder; // which fails to open as a block
    const std::string nested = PathCombine(dataFolder, name.substr(0, 3) + "/d" + name.substr(3, 2) + "/" + name);
    return FileExists(nested) ? nested : PathCombine(dataFolder, name);
}

Block ReadBlock(const LXmlNode& node, int64_t start, const std::string& dataFolder)
{
    if (node.name == "silentblockfile")
        return {start, FrameAttribute(node, "len")};
    if (!node.HasAttribute("aliasfile"))
        return {start, FrameAttribute(node, "len"), FindBlockFile(dataFolder, node.GetAttribute("filename"))};
    return {.start = start,
            .frames = FrameAttribute(node, "aliaslen"),
            .path = ResolveRelativePath(dataFolder, node.GetAttribute("aliasfile")),
            .isAlias = true,
            .fileStart = FrameAttribute(node, "aliasstart"),
            .channel = ParseInt(node.GetAttribute("aliaschannel"))};
}

Envelope ReadEnvelope(const LXmlNode& clip, int64_t offset, int sampleRate)
{
    Envelope envelope;
    if (const LXmlNode* node = clip.FindChild("envelope")) {
        for (const LXmlNode* point : node->Children("controlpoint")) {
            const int64_t frame = offset + std::llround(RealAttribute(*point, "t", 0, kMaxSeconds) * sampleRate);
            envelope[frame] = std::max(RealAttribute(*point, "val", 1, kMaxGain), kLeastEnvelopeGain);
        }
    }
    return envelope;
}

void ReadClip(const LXmlNode& clip, const std::string& dataFolder, Track& track)
{
    const LXmlNode* sequence = clip.FindChild("sequence");
    if (!sequence)
        return;
    const int64_t offset = std::llround(RealAttribute(clip, "offset", 0, kMaxSeconds) * track.sampleRate);
    const auto envelope = std::make_shared<const Envelope>(ReadEnvelope(clip, offset, track.sampleRate));
    for (const LXmlNode* block : sequence->Children("waveblock")) {
        if (block->children.empty())
            continue;
        track.blocks.push_back(
            ReadBlock(block->children.front(), offset + FrameAttribute(*block, "start"), dataFolder));
        track.blocks.back().envelope = envelope;
    }
}

std::vector<Track> ReadTracks(const LXmlNode& project, const std::string& dataFolder)
{
    std::vector<Track> tracks;
    for (const LXmlNode* node : project.Children("wavetrack")) {
        Track track{.sampleRate = static_cast<int>(RealAttribute(*node, "rate", kCdSampleRate, kMaxRate)),
                    .gain = static_cast<float>(RealAttribute(*node, "gain", 1, kMaxGain))};
        ReadClip(*node, dataFolder, track); // before there were clips, the track held the sequence
        for (const LXmlNode* clip : node->Children("waveclip"))
            ReadClip(*clip, dataFolder, track);
        if (node->GetAttribute("mute") != "1" && track.sampleRate > 0 && !track.blocks.empty())
            tracks.push_back(std::move(track));
    }
    return tracks;
}

// The project names its folder, but a pair that was renamed together is found too.
std::string FindDataFolder(const LXmlNode& project, const std::string& path)
{
    const std::string name = project.GetAttribute("projname");
    const std::string named = PathCombine(GetFolderPath(path), name);
    return IsPlainFileName(name) && IsFolder(named) ? named : ChangeFileExtension(path, "_data");
}

// Where a track's samples come from, in stretches that do not overlap. Where blocks overlap, the one that the project
// names first is heard.
struct Stretch {
    int64_t start = 0;
    int64_t frames = 0;
    const Block* block = nullptr;
    int64_t blockOffset = 0; // of its first frame
};

// Takes time in the number of blocks and their logarithm, whatever the blocks' order and overlaps.
std::vector<Stretch> LayOutBlocks(const std::vector<Block>& blocks)
{
    std::vector<Stretch> stretches;
    std::map<int64_t, int64_t> covered; // start to end; each merged into one as soon as a block touches it
    for (const Block& block : blocks) {
        if (block.path.empty() || block.frames == 0)
            continue; // silence, as every place that no block covers
        int64_t start = block.start;
        int64_t end = block.start + block.frames;
        auto next = covered.upper_bound(start);
        if (next != covered.begin() && std::prev(next)->second >= start)
            --next;
        int64_t gap = start;
        while (next != covered.end() && next->first <= end) {
            if (next->first > gap)
                stretches.push_back({gap, next->first - gap, &block, gap - block.start});
            gap = std::max(gap, next->second);
            start = std::min(start, next->first);
            end = std::max(end, next->second);
            next = covered.erase(next);
        }
        if (gap < block.start + block.frames)
            stretches.push_back({gap, block.start + block.frames - gap, &block, gap - block.start});
        covered.emplace(start, end);
    }
    std::ranges::sort(stretches, {}, &Stretch::start);
    return stretches;
}

class TrackSource final : public LDecodingSource {
public:
    TrackSource(LTaskContext& task, const Track& track, int64_t length, const std::string& temporaryFolder,
                Refusal& refusal)
        : LDecodingSource(track.sampleRate, 1, kFloatAmplitude), m_task(task), m_blocks(track.blocks),
          m_stretches(LayOutBlocks(m_blocks)), m_length(length), m_temporaryFolder(temporaryFolder), m_refusal(refusal)
    {}

    int64_t GetLength() const override { return m_length; }

private:
    int64_t Decode(int64_t first, float* out, int64_t frames) override
    {
        const auto next = std::ranges::upper_bound(m_stretches, first, {}, &Stretch::start);
        if (next != m_stretches.begin()) {
            const Stretch& stretch = *std::prev(next);
            if (first < stretch.start + stretch.frames)
                return ReadFrom(stretch, first - stretch.start, out, std::min(frames, stretch.frames));
        }
        if (next != m_stretches.end())
            frames = std::min(frames, next->start - first);
        std::fill_n(out, frames, 0.0f);
        return frames;
    }

    int64_t ReadFrom(const Stretch& stretch, int64_t offset, float* out, int64_t frames)
    {
        const Block& block = *stretch.block;
        if (m_openPath != block.path) {
            m_openPath = block.path;
            m_open = Open(block);
        }
        if (!m_open.IsUsable())
            return Fail();
        const int channels = m_open->GetChannels();
        frames = std::min(frames, stretch.frames - offset);
        const int64_t first = stretch.blockOffset + offset; // in the block
        m_samples.resize(frames * channels);
        m_open->Seek(block.fileStart + first);
        m_open->Read(m_samples.data(), frames);
        if (!m_open.IsUsable())
            return Fail(block.path + " became unreadable while its sound was read");
        for (int64_t frame = 0; frame < frames; ++frame) {
            const double gain = GainAt(*block.envelope, block.start + first + frame);
            out[frame] = static_cast<float>(m_samples[frame * channels + block.channel] * gain);
        }
        return frames;
    }

    int64_t Fail(std::string text = {})
    {
        Refuse(SoundState::CannotOpen, std::move(text));
        SetState(m_refusal.state);
        return 0;
    }

    // The first reason holds, for all the tracks.
    LSoundSource Refuse(SoundState state, std::string text)
    {
        if (!m_refusal)
            m_refusal = {state, std::move(text)};
        return LSoundSource::MakeNull(state);
    }

    // The recordings have been checked before the first sample was read; a block file is checked as it is opened.
    LSoundSource Open(const Block& block)
    {
        LSoundSource source;
        if (block.isAlias) {
            if (OpenAudioForBurn(source, block.path, m_task, m_temporaryFolder) != TaskResult::Done ||
                source->GetLength() < block.fileStart + block.frames || block.channel >= source->GetChannels())
                return Refuse(SoundState::CannotOpen, block.path + ", which it names, changed while it was read");
            return source;
        }
        if (!OpenRegularFile(block.path))
            return Refuse(SoundState::CannotOpen,
                          FormatString("%s, which it names, cannot be read: %s", block.path, DescribeOpenError(errno)));
        source = OpenSunAuFile(block.path);
        if (!source.IsUsable())
            return Refuse(SoundState::Corrupt,
                          FormatString("%s, a block of its sound, cannot be read as a block file", block.path));
        if (source->GetLength() < block.frames)
            return Refuse(SoundState::Corrupt,
                          FormatString("%s, a block of its sound, holds %lld frames, but the project counts %lld",
                                       block.path, (long long)source->GetLength(), (long long)block.frames));
        return source;
    }

    LTaskContext& m_task;
    std::vector<Block> m_blocks;
    std::vector<Stretch> m_stretches; // into m_blocks
    int64_t m_length;
    std::string m_temporaryFolder;
    Refusal& m_refusal; // the first reason why the sound cannot be read, for all the tracks
    std::string m_openPath;
    LSoundSource m_open;
    std::vector<float> m_samples;
};

double ProjectSeconds(const std::vector<Track>& tracks)
{
    double seconds = 0;
    for (const Track& track : tracks)
        seconds = std::max(seconds, track.Seconds());
    return seconds;
}

// A join is as long as its left side, so every track is made as long as the longest.
LSoundSource JoinTracks(LTaskContext& task, const std::vector<Track>& tracks, const std::string& temporaryFolder,
                        Refusal& refusal)
{
    const double seconds = ProjectSeconds(tracks);
    std::optional<LSoundSource> joined;
    for (const Track& track : tracks) {
        const int64_t length = std::llround(std::min<double>(seconds * track.sampleRate, kMaxFrames));
        const LSoundSource side = LAmplifyEffect::Apply(
            LSoundSource::Make<TrackSource>(task, track, length, temporaryFolder, refusal), track.gain);
        joined = joined ? LSoundSource::Make<StereoJoinSource>(*joined, side) : side;
    }
    return joined.value_or(LSoundSource());
}

// A recording that the project names is opened as it would be on its own, checked in full, and must hold all that the
// project takes of it. Empty where it does; a cancel leaves the task cancelled.
Refusal CheckRecording(LTaskContext& task, const std::string& path, const std::string& temporaryFolder,
                       const SoundRoom& room, const std::vector<const Block*>& blocks)
{
    if (HasExtension(path, ".aup"))
        return {SoundState::CannotOpen, FormatString("%s, which it names as a recording, is a project itself", path)};
    if (!OpenRegularFile(path))
        return {SoundState::CannotOpen,
                FormatString("%s, which it names, cannot be read: %s", path, DescribeOpenError(errno))};
    LSoundSource source;
    // As it would be on its own, where its sound is decoded into a file first.
    const TaskResult opened =
        OpenAudioForBurn(source, path, task, temporaryFolder, {.longestMs = room.longestMs, .holder = room.holder});
    if (opened == TaskResult::Cancelled)
        return {SoundState::NothingOpened, {}};
    if (opened == TaskResult::Done) {
        const SoundCheck check = source->CheckWholeFile(task);
        if (check == SoundCheck::Cancelled)
            return {SoundState::NothingOpened, {}};
        if (check == SoundCheck::Failed && source->GetState() != SoundState::Corrupt)
            return {SoundState::CannotOpen, FormatString("%s, which it names, changed while it was checked", path)};
    }
    if (source->GetState() == SoundState::Corrupt)
        return {SoundState::Corrupt, FormatString("%s, which it names, is damaged: %s", path, kFailsItsChecks)};
    if (source->GetState() == SoundState::TooLong)
        return {SoundState::CannotOpen, FormatString("%s, which it names: %s", path, source->GetStateText())};
    if (!source.IsUsable())
        return {SoundState::CannotOpen, FormatString("%s, which it names, cannot be opened as an audio file", path)};
    for (const Block* block : blocks) {
        if (block->channel < 0 || block->channel >= source->GetChannels())
            return {SoundState::Corrupt, FormatString("it takes channel %d of %s, which has %d", block->channel + 1,
                                                      path, source->GetChannels())};
        if (block->fileStart + block->frames > source->GetLength())
            return {SoundState::Corrupt,
                    FormatString("it takes frames %lld to %lld of %s, which holds %lld", (long long)block->fileStart,
                                 (long long)(block->fileStart + block->frames), path, (long long)source->GetLength())};
    }
    return {};
}

Refusal CheckRecordings(LTaskContext& task, const std::vector<Track>& tracks, const std::string& temporaryFolder,
                        const SoundRoom& room)
{
    std::map<std::string, std::vector<const Block*>> recordings;
    for (const Track& track : tracks) {
        for (const Block& block : track.blocks) {
            if (block.isAlias && block.frames > 0)
                recordings[block.path].push_back(&block);
        }
    }
    for (const auto& [path, blocks] : recordings) {
        if (Refusal refusal = CheckRecording(task, path, temporaryFolder, room, blocks); refusal || task.IsCancelled())
            return refusal;
    }
    return {};
}

} // namespace

LSoundSource ReadAudacityProject(LTaskContext& task, const std::string& path, const std::string& temporaryFolder,
                                 const SoundRoom& room)
{
    const std::optional<LXmlNode> project = LoadXmlFile(path, {.limits = kProjectElements, .onlyLimited = true}).root;
    if (!project || (project->name != "project" && project->name != "audacityproject"))
        return LSoundSource::MakeNull(FileExists(path) ? SoundState::UnknownFormat : SoundState::CannotOpen);

    const std::vector<Track> tracks = ReadTracks(*project, FindDataFolder(*project, path));
    if (tracks.size() > kMaxTracks)
        return LSoundSource::MakeNull(
            SoundState::CannotOpen,
            FormatString("it has %zu tracks that are heard, and at most %zu can be mixed", tracks.size(), kMaxTracks));
    // What the project states is all that is needed to know its length.
    const int64_t lengthMs = std::llround(std::min(ProjectSeconds(tracks) * 1000, 1e18));
    if (lengthMs > room.longestMs)
        return LSoundSource::MakeNull(SoundState::TooLong, room.DescribeExcess(lengthMs));
    if (Refusal refusal = CheckRecordings(task, tracks, temporaryFolder, room); refusal || task.IsCancelled())
        return LSoundSource::MakeNull(refusal.state, std::move(refusal.text));

    Refusal refusal;
    const LSoundSource joined = JoinTracks(task, tracks, temporaryFolder, refusal);
    const LAudioFileId id;
    if (const std::optional<std::string> shortage = FindStoreShortage(joined, id))
        return LSoundSource::MakeNull(SoundState::CannotOpen, *shortage);
    const TaskResult result = ProcessAudioToNewId(task, joined, id);
    if (result == TaskResult::Cancelled)
        return LSoundSource::MakeNull(SoundState::NothingOpened);
    if (refusal)
        return LSoundSource::MakeNull(refusal.state, std::move(refusal.text));
    if (result != TaskResult::Done)
        return LSoundSource::MakeNull(SoundState::CannotOpen, "its sound cannot be stored");
    return OpenStoredAudio(id);
}

} // namespace tolvane
