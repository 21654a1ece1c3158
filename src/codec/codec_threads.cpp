#include "codec/codec_threads.h"

#include "base/system_info.h"
#include "base/thread.h"

#include <algorithm>
#include <atomic>

namespace tolvane {
namespace {

constexpr uint64_t kMemoryForThreads = 700 * 1024 * 1024;
constexpr int kHighestBackgroundPriority = 19;

std::atomic<int> openCodecs;

bool GainsFromThreads(CodecId codec)
{
    return codec == CodecId::Mpeg1Video || codec == CodecId::Mpeg2Video || codec == CodecId::Mpeg4 ||
           codec == CodecId::H263Plus || codec == CodecId::H264;
}

} // namespace

OpenCodecToken::OpenCodecToken()
{
    ++openCodecs;
}

OpenCodecToken::~OpenCodecToken()
{
    --openCodecs;
}

int OpenCodecCount()
{
    return openCodecs;
}

int ChooseCodecThreadCount(CodecId codec)
{
    // The processors that this process may run on, not all that the machine has: a process confined to a few cores
    // would otherwise hold a thread, and its buffers, for every core that it cannot use.
    return ChooseCodecThreadCount(codec, {.processors = GetProcessorCount(),
                                          .usableMemory = static_cast<uint64_t>(GetUsableMemory()),
                                          .openCodecs = OpenCodecCount(),
                                          .threadPriority = GetThreadPriority()});
}

int ChooseCodecThreadCount(CodecId codec, const CodecLoad& load)
{
    if (load.usableMemory < kMemoryForThreads || !GainsFromThreads(codec))
        return 1;

    const bool foreground = load.threadPriority > kHighestBackgroundPriority;
    int threads = 0;
    if (load.openCodecs == 0)
        threads = load.processors;
    else if (load.openCodecs == 1)
        threads = foreground ? load.processors - 1 : load.processors / 2;
    else if (foreground)
        threads = load.processors / 2;
    return std::max(threads, codec == CodecId::Mpeg4 ? 2 : 1);
}

} // namespace tolvane
