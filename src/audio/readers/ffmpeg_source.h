// The reader for every format that has none of ours: MP3, AIFF, GSM, Ogg, WMA, MP4 and whatever else FFmpeg knows; and
// for WavPack, which the format's own library reads.
#pragma once

#include "audio/sources/sound_source.h"
#include "base/task_context.h"

#include <string>

namespace tolvane {

// The length and the seeks are exact to the frame, because opening goes through the whole file once; a cancel ends
// that with an unusable source. A `streamIndex` that names no sound stream leaves the choice to FFmpeg.
// A stream that changes its sample rate or its channels is converted as it goes: to its first rate, and to stereo
// where the channels change.
// A lossless file that ends before the length it states is as long as the sound that it holds, and reading that to
// its end leaves the source Corrupt; where the file counts its samples (FLAC's STREAMINFO in any container, the last
// Ogg page of a lossless stream, TTA, APE, WavPack, AIFF), a single one missing is enough, and so is a single byte
// where its header states the bytes of its sound (CAF, 8SVX, AVR, WAVE, AVI). One that fails a check of its format as
// opening decodes it (a CRC, that of an Ogg page among them, the MD5 of an APE file, or for WavPack a checksum or the
// digest of all its samples), that gives more samples than it counts, that cannot be read to its end and states no
// length, or that ends before its first frame, is Corrupt at once; so is one that FFmpeg cannot open although its
// first bytes show FLAC in Ogg, a cut MP4, CAF or AVI file, or FLAC frames without their header. A lossy file is read
// on over damage, and
// SoundQuery::LostMilliseconds tells what that cost: the packets that its decoder refuses, the bytes that a stream of
// bare frames passes over, and where a container times its packets, the jumps in their times; and how far the stream
// ends before the length that the file states for it, which for bare frames is an MP3 file's Xing or Info frame.
LSoundSource CreateExtAudioFileSource(LTaskContext& task, const std::string& path, int streamIndex = -1);

} // namespace tolvane
