// The FFmpeg headers, an owner for each of their objects, and the translation between their types and ours.
// Include it from .cpp files where you can: it is heavy.
#pragma once

#include "codec/codec_id.h"
#include "codec/codec_threads.h"
#include "codec/media_packet.h"

#include "base/memory_shortage.h"
#include "base/task_context.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace tolvane {

// AV_CODEC_ID_NONE where FFmpeg has no name for it.
AVCodecID ToFFmpegCodec(CodecId codec);

// Keeps FFmpeg from writing to the terminal. The openers below call it.
void InitFFmpeg();

// The credit for the about box, with the licence of the build that is linked.
std::string FFmpegNotice();

struct FFmpegDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
    void operator()(SwrContext* context) const { swr_free(&context); }
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

struct InputFormatDeleter {
    void operator()(AVFormatContext* context) const;
};

// Also closes the file, unless the context writes through a custom AVIOContext (AVFMT_FLAG_CUSTOM_IO).
struct OutputFormatDeleter {
    void operator()(AVFormatContext* context) const;
};

using FramePtr = std::unique_ptr<AVFrame, FFmpegDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, FFmpegDeleter>;
using SwrContextPtr = std::unique_ptr<SwrContext, FFmpegDeleter>;
using SwsContextPtr = std::unique_ptr<SwsContext, FFmpegDeleter>;
using InputFormatPtr = std::unique_ptr<AVFormatContext, InputFormatDeleter>;
using OutputFormatPtr = std::unique_ptr<AVFormatContext, OutputFormatDeleter>;

// Both throw std::bad_alloc where FFmpeg has no memory for them.
FramePtr MakeFrame();
PacketPtr MakePacket();

// The options of an opener: `avformat_write_header(context, options.Address())`.
class FFmpegOptions {
public:
    FFmpegOptions() = default;
    ~FFmpegOptions() { av_dict_free(&m_dictionary); }
    FFmpegOptions(const FFmpegOptions&) = delete;
    FFmpegOptions& operator=(const FFmpegOptions&) = delete;

    // An option that FFmpeg has no room for throws std::bad_alloc: it may be one that keeps a file to itself.
    void Set(const char* name, const std::string& value) { Check(av_dict_set(&m_dictionary, name, value.c_str(), 0)); }
    void Set(const char* name, int64_t value) { Check(av_dict_set_int(&m_dictionary, name, value, 0)); }
    AVDictionary** Address() { return &m_dictionary; }

private:
    static void Check(int result)
    {
        if (result < 0)
            throw std::bad_alloc();
    }

    AVDictionary* m_dictionary = nullptr;
};

// A decoder or an encoder: make it, set its fields through ->, then open it. It is false when FFmpeg lacks the codec.
//
// A codec that fails, in opening or in its work, may have run out of memory, on its own threads too, and say only that
// the data were wrong: the opening, and the owner where the codec fails later (PassOnShortage), then fail as out of
// memory themselves (std::bad_alloc) where an allocation failed since the codec was made.
class CodecContext {
public:
    CodecContext() = default;
    explicit CodecContext(const AVCodec* codec);

    static CodecContext Decoder(CodecId codec);
    static CodecContext Decoder(const AVStream& stream); // with the stream's parameters and time base
    static CodecContext Encoder(CodecId codec);

    // From here until its destruction the context is part of OpenCodecCount.
    bool Open(FFmpegOptions* options = nullptr);
    // For a codec that is idle most of its life and should not cost the others their threads.
    bool OpenUncounted(FFmpegOptions* options = nullptr);

    // Copies the codec's configuration record, with the padding that FFmpeg reads into.
    bool SetExtraData(std::span<const uint8_t> bytes);

    explicit operator bool() const { return m_context != nullptr; }
    AVCodecContext* Get() const { return m_context.get(); }
    AVCodecContext* operator->() const { return m_context.get(); }

    // Where the codec has failed.
    void PassOnShortage() const { m_allocations.ThrowIfRanShort(); }

private:
    AllocationWatch m_allocations;
    std::unique_ptr<AVCodecContext, FFmpegDeleter> m_context;
    std::unique_ptr<OpenCodecToken> m_token;
};

bool SetExtraData(AVCodecParameters& codec, std::span<const uint8_t> bytes);

// Opens a local file and finds its streams; null on failure. The path is never taken for a URL or a pattern, and
// nothing in the file can lead to the network. `formatName` forces a demultiplexer. The demultiplexer reads nothing
// before `startOffset`, where the caller has read a tag itself; only the probe for the format looks at the start.
// Where an allocation failed on the way, it throws std::bad_alloc: what FFmpeg says of the file is then not to be
// believed, even where it found the streams.
//
// Every read of the input stops (FFmpeg's AVERROR_EXIT) once SIGINT, SIGTERM or SIGHUP has come (base/interruption.h)
// or the task of the thread's FFmpegTaskScope is cancelled. Opening may read kMostProbingBytes: a file that
// was never written to its end holds zeros, through which a demultiplexer would read for ever looking for a packet.
//
// With `ignoreEditLists`, an MP4 or MOV file is read in the order of its media, as if it had no edit list; so is one
// whose edit list would cost FFmpeg far more than the file holds (HasEditsPastItsSamples).
InputFormatPtr OpenLocalInput(const std::string& path, const char* formatName = nullptr, uint64_t startOffset = 0,
                              bool ignoreEditLists = false);

inline constexpr int64_t kMostProbingBytes = int64_t{64} << 20;

// FFmpeg looks up every tag that it adds among all those that it holds, and adds a text to those of a name by copying
// them whole: the tags of a few megabytes, or a chain of Ogg streams that each name their encoder, would take it hours.
// So a dictionary of FFmpeg's takes no more than kMostTagNames names, and no more texts for a name once they fill
// kMostTagTextBytes; what comes later is left out. A disc shows a few of the first, and a track keeps 99 comments
// and markers of an ID3 tag.
inline constexpr int kMostTagNames = 99;
inline constexpr size_t kMostTagTextBytes = 16 << 10;

// What a file is, in words that follow "The file ... is", where FFmpeg takes it for a list, a playlist or an index
// that names other files: an input opens none of those, for a source is one file. Nothing for any other file.
std::optional<std::string_view> DescribeFileThatNamesFiles(const std::string& path);

// While it lives, the inputs of OpenLocalInput that are read on this thread also stop when the task is cancelled.
// Scopes nest; the innermost one counts.
class FFmpegTaskScope {
public:
    explicit FFmpegTaskScope(LTaskContext& task);
    ~FFmpegTaskScope();
    FFmpegTaskScope(const FFmpegTaskScope&) = delete;
    FFmpegTaskScope& operator=(const FFmpegTaskScope&) = delete;

private:
    LTaskContext* m_outer;
    bool m_outerCancelled;
};

// For a context that is not opened by OpenLocalInput: it stops on the same signals and the same cancel, without a
// limit of bytes.
AVIOInterruptCB MakeInterruptCallback();

// av_read_frame for an input of OpenLocalInput, which ends (AVERROR_EXIT) where kMostProbingBytes of the file give no
// packet. One that ends where an allocation failed meanwhile throws std::bad_alloc, rather than tell an end or damage.
int ReadInputPacket(AVFormatContext& input, AVPacket& packet);

// Both copy the payload, the times and the key-frame flag. The times are not rescaled.
void ToMediaPacket(const AVPacket& from, AVRational timeBase, LMediaPacket& to);
bool ToAvPacket(const LMediaPacket& from, AVPacket& to);

} // namespace tolvane
