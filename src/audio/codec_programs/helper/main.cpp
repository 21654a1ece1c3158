// tolvane-codec: all the codec programs in one, over libavcodec. Its arguments tell which of them is meant.
#include "audio/codec_programs/codec_formats.h"
#include "audio/codec_programs/helper/helper.h"
#include "base/process.h"

#include <cstdio>
#include <cstdlib>

namespace {

using namespace tolvane;
using namespace tolvane::codec_helper;

constexpr const char* kUsage = R"(Tolvane runs this program by itself. It works from standard input to standard output.
  tolvane-codec MODE - -                                       encodes AMR-NB (MR475 to MR122)
  tolvane-codec -C CHANNELS -R RATE -b KBPS [-r] -X -Z -o - -  encodes AAC (-r: without ADTS headers)
)";

// Picks the encoder by what is among the arguments: the name of an AMR mode, or else -C for AAC.
// The order of the options does not matter.
bool Run(const LStringList& arguments)
{
    const auto find = [&](std::string_view option) { return std::find(arguments.begin(), arguments.end(), option); };
    const auto has = [&](std::string_view option) { return find(option) != arguments.end(); };
    const auto number = [&](std::string_view option) {
        // At least two places must be left, the option and its value. An option that is missing or
        // comes last gives 0.
        return arguments.end() - find(option) >= 2 ? ParseInt(find(option)[1]) : 0;
    };

    for (const AmrMode& mode : kAmrModes) {
        if (has(mode.name))
            return EncodeAmr(mode.bitRate);
    }
    if (has("-C"))
        return EncodeAac(number("-R"), number("-C"), number("-b"), has("-r"));
    // Goes to standard error because standard output carries the encoded stream.
    std::fputs(kUsage, stderr);
    return false;
}

} // namespace

int main(int argumentCount, char** arguments)
{
    // CodecPipe::Close turns any exit code but 0 into a failure of the pipe.
    return Run(InitProcess(argumentCount, arguments)) ? EXIT_SUCCESS : EXIT_FAILURE;
}
