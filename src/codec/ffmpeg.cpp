#include "codec/ffmpeg.h"

#include "base/file.h"
#include "base/format.h"
#include "base/interruption.h"
#include "codec/container_ends.h"
#include "codec/iso_media_edits.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <utility>

namespace tolvane {
namespace {

// Without the prefix, a name such as "concat:a|b" or "http:x" would choose a protocol.
std::string LocalUrl(const std::string& path)
{
    return "file:" + path;
}

bool ReplaceExtraData(uint8_t*& data, int& size, std::span<const uint8_t> bytes)
{
    auto* copy = static_cast<uint8_t*>(av_mallocz(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!copy)
        return false;
    std::copy(bytes.begin(), bytes.end(), copy);
    av_free(data);
    data = copy;
    size = static_cast<int>(bytes.size());
    return true;
}

// What the interrupt callback of an input looks at. It lives as long as the input.
struct InputWatch {
    AVFormatContext* input = nullptr;
    int64_t mostBytesRead = INT64_MAX; // a count of the input's AVIOContext
};

// FFmpeg's own opening of files, which every input has from the start. The inputs that a demuxer makes for the files
// that an input names may take ours without the interrupt callback, so it is kept apart from the watch.
std::atomic<decltype(AVFormatContext::io_open)> g_ffmpegOpenFile = nullptr;

// A progress window handles its events when it is asked, so it is asked only so often.
constexpr auto kCancelCheckInterval = std::chrono::milliseconds(20);

thread_local LTaskContext* t_task = nullptr;
thread_local bool t_cancelled = false;
thread_local std::chrono::steady_clock::time_point t_nextCancelCheck;

bool IsThreadTaskCancelled()
{
    if (!t_task || t_cancelled)
        return t_cancelled;
    const auto now = std::chrono::steady_clock::now();
    if (now < t_nextCancelCheck)
        return false;
    t_nextCancelCheck = now + kCancelCheckInterval;
    t_cancelled = t_task->IsCancelled();
    return t_cancelled;
}

// A progress window that is asked may handle its events, which allocate; nothing may be thrown through FFmpeg's
// frames, so a shortage stops the input, and the caller finds it counted.
bool IsThreadTaskCancelledWithinMemory()
{
    bool cancelled = true;
    return !RunsWithinMemory([&] { cancelled = IsThreadTaskCancelled(); }) || cancelled;
}

int ShouldStop(void* /*opaque*/)
{
    return IsInterrupted() || IsThreadTaskCancelledWithinMemory();
}

int ShouldInputStop(void* opaque)
{
    const auto* watch = static_cast<const InputWatch*>(opaque);
    const AVIOContext* io = watch->input ? watch->input->pb : nullptr;
    return IsInterrupted() || (io && io->bytes_read > watch->mostBytesRead) || IsThreadTaskCancelledWithinMemory();
}

InputWatch* GetWatch(const AVFormatContext& input)
{
    return input.interrupt_callback.callback == ShouldInputStop
               ? static_cast<InputWatch*>(input.interrupt_callback.opaque)
               : nullptr;
}

// Every file that an input opens, itself or one that it names, goes through the one opening of regular files: a pipe
// that nobody writes to would hold FFmpeg's open for ever. The file is then opened again by its descriptor, so that
// its name cannot come to mean another file in between.
int OpenRegularFileOrOther(AVFormatContext* input, AVIOContext** io, const char* url, int flags, AVDictionary** options)
{
    const auto openFile = g_ffmpegOpenFile.load();
    std::string_view name = url;
    constexpr std::string_view kFileProtocol = "file:";
    if (name.starts_with(kFileProtocol))
        name.remove_prefix(kFileProtocol.size());
    else if (name.find(':') < name.find('/')) // another protocol, which the list of allowed ones refuses
        return openFile(input, io, url, flags, options);
    if (flags & AVIO_FLAG_WRITE)
        return openFile(input, io, url, flags, options);
    const Descriptor file = OpenRegularFile(std::string(name));
    if (!file)
        return AVERROR(errno);
    return openFile(input, io, FormatString("file:/proc/self/fd/%d", file.Get()).c_str(), flags, options);
}

int OpenRegularFileForInput(AVFormatContext* input, AVIOContext** io, const char* url, int flags,
                            AVDictionary** options)
{
    // Nothing may be thrown through FFmpeg's frames; the failed allocation is counted, and the opening fails for it.
    try {
        return OpenRegularFileOrOther(input, io, url, flags, options);
    } catch (const std::bad_alloc&) {
        return AVERROR(ENOMEM);
    }
}

// Lists of files and streams in parts, which open the files that they name: the list of files and the subtitles
// beside an index past the opening above, and playlists as deep as they name each other, a playlist itself again and
// again. Each with what the user knows it as.
struct FormatThatNamesFiles {
    std::string_view demuxer;
    std::string_view description;
};
constexpr FormatThatNamesFiles kFormatsThatNameFiles[] = {{"concat", "an FFmpeg concat list"},
                                                          {"dash", "a DASH manifest"},
                                                          {"hls", "an HLS playlist"},
                                                          {"imf", "an IMF composition playlist"},
                                                          {"vobsub", "a VobSub subtitle index"}};

const FormatThatNamesFiles* FindFormatThatNamesFiles(std::string_view demuxer)
{
    const auto found = std::ranges::find(kFormatsThatNameFiles, demuxer, &FormatThatNamesFiles::demuxer);
    return found != std::end(kFormatsThatNameFiles) ? &*found : nullptr;
}

// Every demuxer but those: a source is one file.
const char* AllowedInputFormats()
{
    static const std::string allowed = [] {
        std::string names;
        void* state = nullptr;
        while (const AVInputFormat* format = av_demuxer_iterate(&state)) {
            if (!FindFormatThatNamesFiles(format->name))
                names.append(names.empty() ? "" : ",").append(format->name);
        }
        return names;
    }();
    return allowed.c_str();
}

// FFmpeg takes the counts of frames in the headers of a streamed AVI file, which are its writer's placeholders, for
// the lengths of its streams. The file states none.
void ForgetPlaceholderLengths(AVFormatContext& input, const std::string& path)
{
    if (std::string_view(input.iformat->name) != "avi")
        return;
    if (LBufferedFileReader file(path); !IsStreamedAvi(file))
        return;
    for (AVStream* stream : std::span(input.streams, input.nb_streams)) {
        stream->duration = AV_NOPTS_VALUE;
        stream->nb_frames = 0;
    }
    input.duration = AV_NOPTS_VALUE;
}

void LimitReading(AVFormatContext& input, int64_t bytes)
{
    if (InputWatch* watch = GetWatch(input))
        watch->mostBytesRead = input.pb && bytes < INT64_MAX ? input.pb->bytes_read + bytes : bytes;
}

using DictionarySet = int (*)(AVDictionary**, const char*, const char*, int);

// FFmpeg's own, behind ours below.
DictionarySet FFmpegDictionarySet()
{
    static const auto set = reinterpret_cast<DictionarySet>(dlsym(RTLD_NEXT, "av_dict_set"));
    return set;
}

// Whether the tag would go past what a dictionary holds: a name more than it has room for, or a text for a name
// whose texts fill their room already.
bool IsBeyondBounds(const AVDictionary* dictionary, const char* key, int flags)
{
    const AVDictionaryEntry* held =
        (flags & AV_DICT_MULTIKEY) ? nullptr : av_dict_get(dictionary, key, nullptr, flags); // as FFmpeg looks
    if (!held)
        return av_dict_count(dictionary) >= kMostTagNames;
    return (flags & AV_DICT_APPEND) && std::strlen(held->value) >= kMostTagTextBytes;
}

// The input that this thread opens or reads a packet of, while it does.
thread_local const AVFormatContext* t_readInput = nullptr;

class ReadingInput {
public:
    explicit ReadingInput(const AVFormatContext* input) : m_outer(std::exchange(t_readInput, input)) {}
    ~ReadingInput() { t_readInput = m_outer; }
    ReadingInput(const ReadingInput&) = delete;
    ReadingInput& operator=(const ReadingInput&) = delete;

private:
    const AVFormatContext* m_outer;
};

bool IsTagsOf(const AVFormatContext& input, AVDictionary* const* dictionary)
{
    if (dictionary == &input.metadata)
        return true;
    const auto holds = [&](const auto* part) { return dictionary == &part->metadata; };
    return std::ranges::any_of(std::span(input.streams, input.nb_streams), holds) ||
           std::ranges::any_of(std::span(input.chapters, input.nb_chapters), holds) ||
           std::ranges::any_of(std::span(input.programs, input.nb_programs), holds);
}

// Only the tags of the input: the options that FFmpeg copies on the way keep all their entries. The input is looked
// through only once it is to stop, since a file of many chapters or streams would make each of its tags cost them all.
bool IsTagsOfStoppedInput(AVDictionary* const* dictionary)
{
    return t_readInput && ShouldStop(nullptr) && IsTagsOf(*t_readInput, dictionary);
}

} // namespace

} // namespace tolvane

// Every caller of FFmpeg's, its demultiplexers among them, reaches this one in place of FFmpeg's own: the program
// defines the name, and the dynamic linker binds it first. What it leaves out is taken as done, as FFmpeg takes the
// texts that it was handed to keep.
//
// Once the input that this thread reads is to stop, each of its tags is left out at once: a demultiplexer parses the
// tags that it has read, such as the Vorbis comments of a FLAC file, in a loop of its own that looks at no interrupt
// callback, and the tags of a few megabytes would hold the cancel or the signal until they are done.
extern "C" int av_dict_set(AVDictionary** dictionary, const char* key, const char* value, int flags)
{
    const tolvane::DictionarySet set = tolvane::FFmpegDictionarySet();
    if (dictionary && *dictionary && key && value &&
        (tolvane::IsTagsOfStoppedInput(dictionary) || tolvane::IsBeyondBounds(*dictionary, key, flags))) {
        if (flags & AV_DICT_DONT_STRDUP_KEY)
            av_free(const_cast<char*>(key));
        if (flags & AV_DICT_DONT_STRDUP_VAL)
            av_free(const_cast<char*>(value));
        return 0;
    }
    return set ? set(dictionary, key, value, flags) : AVERROR(ENOSYS);
}

namespace tolvane {

void InputFormatDeleter::operator()(AVFormatContext* context) const
{
    std::unique_ptr<InputWatch> watch(GetWatch(*context));
    avformat_close_input(&context);
}

FFmpegTaskScope::FFmpegTaskScope(LTaskContext& task) : m_outer(t_task), m_outerCancelled(t_cancelled)
{
    t_task = &task;
    t_cancelled = false;
    t_nextCancelCheck = {};
}

FFmpegTaskScope::~FFmpegTaskScope()
{
    t_task = m_outer;
    t_cancelled = m_outerCancelled;
}

AVIOInterruptCB MakeInterruptCallback()
{
    return {ShouldStop, nullptr};
}

int ReadInputPacket(AVFormatContext& input, AVPacket& packet)
{
    const AllocationWatch allocations;
    LimitReading(input, kMostProbingBytes);
    const ReadingInput reading(&input);
    const int result = av_read_frame(&input, &packet);
    LimitReading(input, INT64_MAX);
    if (result < 0)
        allocations.ThrowIfRanShort();
    return result;
}

void InitFFmpeg()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

std::string FFmpegNotice()
{
    return std::string("This application may use the FFmpeg component.\r\nCopyright the FFmpeg project, under the ") +
           avcodec_license() + ".\r\nhttps://ffmpeg.org";
}

void OutputFormatDeleter::operator()(AVFormatContext* context) const
{
    if (!(context->flags & AVFMT_FLAG_CUSTOM_IO))
        avio_closep(&context->pb);
    avformat_free_context(context);
}

FramePtr MakeFrame()
{
    FramePtr frame(av_frame_alloc());
    if (!frame)
        throw std::bad_alloc();
    return frame;
}

PacketPtr MakePacket()
{
    PacketPtr packet(av_packet_alloc());
    if (!packet)
        throw std::bad_alloc();
    return packet;
}

CodecContext::CodecContext(const AVCodec* codec) : m_context(codec ? avcodec_alloc_context3(codec) : nullptr)
{
    if (codec && !m_context)
        throw std::bad_alloc();
    InitFFmpeg();
}

CodecContext CodecContext::Decoder(CodecId codec)
{
    return CodecContext(avcodec_find_decoder(ToFFmpegCodec(codec)));
}

CodecContext CodecContext::Decoder(const AVStream& stream)
{
    CodecContext context(avcodec_find_decoder(stream.codecpar->codec_id));
    if (!context || avcodec_parameters_to_context(context.Get(), stream.codecpar) < 0)
        return {};
    context->pkt_timebase = stream.time_base;
    return context;
}

CodecContext CodecContext::Encoder(CodecId codec)
{
    return CodecContext(avcodec_find_encoder(ToFFmpegCodec(codec)));
}

bool CodecContext::Open(FFmpegOptions* options)
{
    if (!OpenUncounted(options))
        return false;
    m_token = std::make_unique<OpenCodecToken>();
    return true;
}

bool CodecContext::OpenUncounted(FFmpegOptions* options)
{
    if (!m_context)
        return false;
    if (avcodec_open2(Get(), nullptr, options ? options->Address() : nullptr) >= 0)
        return true;
    PassOnShortage();
    return false;
}

bool CodecContext::SetExtraData(std::span<const uint8_t> bytes)
{
    return m_context && ReplaceExtraData(m_context->extradata, m_context->extradata_size, bytes);
}

bool SetExtraData(AVCodecParameters& codec, std::span<const uint8_t> bytes)
{
    return ReplaceExtraData(codec.extradata, codec.extradata_size, bytes);
}

InputFormatPtr OpenLocalInput(const std::string& path, const char* formatName, uint64_t startOffset,
                              bool ignoreEditLists)
{
    InitFFmpeg();
    FFmpegOptions options;
    options.Set("protocol_whitelist", "file");
    options.Set("pattern_type", "none");
    options.Set("format_whitelist", AllowedInputFormats());
    options.Set("skip_initial_bytes", static_cast<int64_t>(startOffset));
    if (ignoreEditLists || HasEditsPastItsSamples(path, startOffset))
        options.Set("ignore_editlist", 1);

    const AVInputFormat* format = formatName ? av_find_input_format(formatName) : nullptr;
    const std::string url = LocalUrl(path);
    auto watch = std::make_unique<InputWatch>();
    const AllocationWatch allocations;
    AVFormatContext* opened = avformat_alloc_context();
    if (!opened)
        throw std::bad_alloc();
    watch->input = opened;
    watch->mostBytesRead = kMostProbingBytes;
    opened->interrupt_callback = {ShouldInputStop, watch.get()};
    g_ffmpegOpenFile = std::exchange(opened->io_open, OpenRegularFileForInput);
    const ReadingInput reading(opened);
    // The limit covers the probe, the header and the streams together. On failure the context is freed, not the watch.
    if (avformat_open_input(&opened, url.c_str(), format, options.Address()) < 0) {
        allocations.ThrowIfRanShort();
        return nullptr;
    }
    watch.release();
    InputFormatPtr context(opened);
    // Where its codecs could not be opened for want of memory, FFmpeg finds the streams all the same, without what
    // they would have told of them.
    const bool found = avformat_find_stream_info(opened, nullptr) >= 0;
    allocations.ThrowIfRanShort();
    if (!found || ShouldInputStop(opened->interrupt_callback.opaque))
        return nullptr;
    LimitReading(*opened, INT64_MAX);
    ForgetPlaceholderLengths(*opened, path);
    return context;
}

// As FFmpeg's opening probes a file: from a small start, twice as much each time, until a format is sure enough, or
// the most that is read has been looked at.
std::optional<std::string_view> DescribeFileThatNamesFiles(const std::string& path)
{
    InitFFmpeg();
    constexpr size_t kFirstProbe = 2048, kLastProbe = size_t{1} << 20;
    LBufferedFileReader file(path);
    const LByteBuffer start = file.ReadBytes(kLastProbe);
    LByteBuffer probe;
    for (size_t size = std::min(kFirstProbe, start.size()); size > 0; size = std::min(size * 2, start.size())) {
        probe.assign(start.begin(), start.begin() + std::ptrdiff_t(size));
        probe.resize(size + AVPROBE_PADDING_SIZE);
        const AVProbeData data{.filename = path.c_str(), .buf = probe.data(), .buf_size = int(size)};
        int leastScore = size < start.size() ? AVPROBE_SCORE_RETRY : 0;
        if (const AVInputFormat* format = av_probe_input_format2(&data, 1, &leastScore)) {
            const FormatThatNamesFiles* named = FindFormatThatNamesFiles(format->name);
            return named ? std::optional(named->description) : std::nullopt;
        }
        if (size == start.size())
            break;
    }
    return std::nullopt;
}

void ToMediaPacket(const AVPacket& from, AVRational timeBase, LMediaPacket& to)
{
    static_assert(kNoPacketTime == AV_NOPTS_VALUE);
    to.pts = from.pts;
    to.dts = from.dts;
    to.duration = from.duration;
    to.timeBaseNum = timeBase.num;
    to.timeBaseDen = timeBase.den;
    to.flags = (from.flags & AV_PKT_FLAG_KEY) ? LMediaPacket::kKeyFrame : 0;
    to.data.assign(from.data, from.data + from.size);
}

bool ToAvPacket(const LMediaPacket& from, AVPacket& to)
{
    av_packet_unref(&to);
    if (av_new_packet(&to, static_cast<int>(from.data.size())) < 0)
        return false;
    std::copy(from.data.begin(), from.data.end(), to.data);
    to.pts = from.pts;
    to.dts = from.dts;
    to.duration = from.duration;
    to.flags = from.IsKeyFrame() ? AV_PKT_FLAG_KEY : 0;
    return true;
}

} // namespace tolvane
