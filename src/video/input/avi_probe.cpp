/*
 * Reads the chunk structure of an AVI file without decoding anything. ReadAviHeader walks once
 * through at most the first 1 MiB, and its helpers share one reader, so each step relies on where
 * the one before it stopped. IsOpenDmlAvi instead hops between the top-level RIFF chunks and reads
 * only 12 bytes of each.
 */
#include "video/input/avi_probe.h"

#include "base/file.h"
#include "base/path.h"
#include "base/rational.h"
#include "base/text.h"

namespace tolvane {
namespace {

constexpr size_t kChunkHeaderSize = 8;
constexpr size_t kListHeaderSize = 12;
constexpr size_t kLongestHeaders = 1 << 20;

// Steps into a RIFF or LIST chunk.
bool EnterList(ByteReader& in, std::string_view id, std::string_view type)
{
    const bool isList = in.Text(4) == id;
    in.Skip(4);
    return isList && in.Text(4) == type;
}

std::string FindVideoHandler(ByteReader& in)
{
    while (!in.AtEnd()) {
        const std::string_view id = in.Text(4);
        const uint64_t size = in.U32Le();
        if (id == "LIST") {
            // The contents of a stream list are read by the same loop, as only its header is
            // consumed. A list of another type ends the search.
            if (in.Text(4) != "strl")
                break;
            continue;
        }
        // RIFF pads chunks to an even size, so one of 5 bytes takes up 6. Without the rounding the
        // next header would be read one byte early.
        ByteReader chunk = in.Sub(RoundUp(size, 2));
        if (id == "strh" && chunk.Text(4) == "vids")
            return StrToUpper(chunk.Text(4));
    }
    return {};
}

} // namespace

AviHeaderInfo ReadAviHeader(const std::string& path)
{
    const LByteBuffer headers = LBufferedFileReader(path).ReadBytes(kLongestHeaders);
    ByteReader in(headers);
    if (!EnterList(in, "RIFF", "AVI ") || !EnterList(in, "LIST", "hdrl") || in.Text(4) != "avih")
        return {};

    AviHeaderInfo info;
    // Taking the chunk as a reader of its own leaves the outer one just behind it, where the
    // search for streams begins.
    ByteReader main = in.Sub(in.U32Le());
    info.microsecondsPerFrame = main.I32Le();
    // Seven 32-bit fields lie between the frame time and the width.
    main.Skip(28); // rates, flags and counts
    info.width = main.I32Le();
    info.height = main.I32Le();
    info.videoHandler = FindVideoHandler(in);
    return info;
}

bool IsOpenDmlAvi(const std::string& path)
{
    if (!HasExtension(path, ".avi"))
        return false;
    LBufferedFileReader file(path);
    for (uint64_t position = 0;;) {
        const LByteBuffer header = file.ReadBytesAt(position, kListHeaderSize);
        ByteReader in(header);
        if (in.Text(4) != "RIFF")
            return false;
        const uint64_t size = in.U32Le();
        if (in.Text(4) == "AVIX")
            return true;
        // The size includes the 4 bytes of the type, so nothing follows the type in such a chunk.
        if (size <= 4)
            return false;
        // The size leaves out the 8 bytes of id and size: a chunk at 0 with size 1000 is followed
        // by one at 1008.
        position += kChunkHeaderSize + size;
    }
}

} // namespace tolvane
