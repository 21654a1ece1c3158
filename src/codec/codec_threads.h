// Shares the processors among the codecs that are open at the same time.
#pragma once

#include "codec/codec_id.h"

#include <cstdint>

namespace tolvane {

// Counts as one open codec for as long as it lives. CodecContext::Open takes one by itself.
class OpenCodecToken {
public:
    OpenCodecToken();
    ~OpenCodecToken();
    OpenCodecToken(const OpenCodecToken&) = delete;
    OpenCodecToken& operator=(const OpenCodecToken&) = delete;
};

int OpenCodecCount();

struct CodecLoad {
    int processors = 1;
    uint64_t usableMemory = 0;
    int openCodecs = 0;
    int threadPriority = 0;
};

// The thread count to set on a codec context before it is opened, for the present load or for a given one.
int ChooseCodecThreadCount(CodecId codec);
int ChooseCodecThreadCount(CodecId codec, const CodecLoad& load);

} // namespace tolvane
