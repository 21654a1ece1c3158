// What FFmpeg knows about the streams of a file, in the terms of the video sources.
#pragma once

#include "codec/ffmpeg.h"

#include <initializer_list>
#include <optional>

namespace tolvane {

inline constexpr int64_t kSecondUs = 1'000'000;

// Saturates far inside the range of the type, so that the times of a damaged file can still be added up.
int64_t ToMicroseconds(int64_t ticks, AVRational timeBase);
int64_t FromMicroseconds(int64_t microseconds, AVRational timeBase);
int64_t ToMillisecondsRoundingUp(int64_t microseconds);

// Whether the name of the file's demultiplexer contains the text.
bool IsContainer(const AVFormatContext& file, std::string_view name);

// These give a stream index, or -1.
int FindBestVideoStream(AVFormatContext& file);
int FindMovingPictureStream(AVFormatContext& file);     // cover art does not count
int FindAudioStream(AVFormatContext& file, int choice); // an id, else a position; -1 for the best

double GetStreamFrameRate(const AVFormatContext& file, const AVStream& stream);
double GetStreamRealFrameRate(const AVStream& stream);

// The stream's own duration, else the file's.
std::optional<int64_t> GetStreamDurationMs(const AVFormatContext& file, const AVStream& stream);

// Where the stream ends on the file's time line: later than its duration when it starts late.
std::optional<int64_t> GetStreamEndMs(const AVFormatContext& file, const AVStream& stream);

// Whether the file's index places the stream's last packet beyond the end of the file, as in one that was cut.
bool EndsPastFile(AVFormatContext& file, const AVStream& stream);

// How long the file states that it is, with all its streams. Nothing where it states no duration: then FFmpeg reckons
// one from the last time stamps or from the bit rate, which tells nothing of the kind.
std::optional<int64_t> GetStatedDurationUs(const AVFormatContext& file);

// Where the streams end, on the file's time line, by what the file states of each: its own duration, or the duration
// that a Matroska writer leaves in its tags. Nothing where one of them states none, or the file states no duration.
// Negative indexes are left out.
std::optional<int64_t> GetStatedEndUs(const AVFormatContext& file, std::initializer_list<int> streams);

// Whether streams that end at `endUs` end well before what is stated of them: more than a second, or 2 % of it where
// that is more.
bool EndsBeforeStatedEnd(std::optional<int64_t> statedUs, int64_t endUs);

// When the packet is shown. Without a presentation time, the latest that the decoder's reordering can make it.
std::optional<int64_t> GetShowingTimeUs(const AVPacket& packet, const AVStream& stream);

// Where in the file the packet lies that a frame was decoded from, where that is known.
std::optional<int64_t> GetPacketPosition(const AVFrame& frame);

// Whether a packet of the stream's codec is never all zeros: a coded frame begins with a header. Samples and pixels
// stored as they are, and ADPCM, may well be zeros.
bool HasCodedFrames(const AVCodecParameters& parameters);

// Whether a packet of this many zero bytes may be how the codec codes silence. Vorbis does, in a few bits: an audio
// packet of the first mode whose channels are all unused.
bool MayCodeSilenceAsZeros(const AVCodecParameters& parameters, size_t size);

// Whether a decoder's answer is an error of the data, rather than a wait or the end. Where the decoder ran out of
// memory instead, it throws std::bad_alloc (CodecContext::PassOnShortage).
bool IsRefusal(const CodecContext& decoder, int result);

// Clockwise, from the display matrix.
int GetStreamRotation(const AVStream& stream);

} // namespace tolvane
