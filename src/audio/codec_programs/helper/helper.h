// The codecs of the program tolvane-codec. Each works from standard input to standard output, in the framing that
// its class in encoder_process.h expects, and is true when it reached the end of its input.
#pragma once

namespace tolvane::codec_helper {

bool EncodeAmr(int bitRate);
bool EncodeAac(int sampleRate, int channels, int kilobitsPerSecond, bool raw);

} // namespace tolvane::codec_helper
