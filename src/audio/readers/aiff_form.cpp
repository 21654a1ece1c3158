/*
 * Tells an AIFF file that was cut short from one that reaches its sound or is of another kind. It
 * checks the FORM header, then walks the chunks after it until SSND or the end of the file,
 * keeping the frame count from COMM on the way.
 */
#include "audio/readers/aiff_form.h"

#include "base/bytes.h"
#include "base/file.h"

#include <optional>

namespace tolvane {
namespace {

constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kFormHeaderBytes = 12;
constexpr size_t kFramesOffset = 2; // in COMM, after the channels
constexpr size_t kSoundOffset = 8;  // in SSND, after its offset and block size

} // namespace

bool IsAiffCutBeforeItsSound(const std::string& path)
{
    LBufferedFileReader file(path);
    const LByteBuffer form = file.ReadBytesAt(0, kFormHeaderBytes);
    ByteReader in(form);
    const std::string_view id = in.Text(4);
    in.Skip(4);
    const std::string_view kind = in.Text(4);
    if (!in.Ok() || id != "FORM" || (kind != "AIFF" && kind != "AIFC"))
        return false;

    std::optional<uint32_t> frames; // that COMM counts
    for (uint64_t offset = kFormHeaderBytes;;) {
        const LByteBuffer header = file.ReadBytesAt(offset, kChunkHeaderBytes);
        ByteReader chunk(header);
        const std::string_view name = chunk.Text(4);
        const uint64_t size = chunk.U32Be();
        if (!chunk.Ok())
            return offset < file.Size() || !frames || *frames > 0; // the file ends inside a header, or before SSND
        const uint64_t data = offset + kChunkHeaderBytes;
        // With SSND at byte 38 its data starts at 46, and a file of 54 bytes or fewer holds no
        // sample.
        if (name == "SSND")
            return file.Size() <= data + kSoundOffset && (!frames || *frames > 0);
        if (name == "COMM") {
            const LByteBuffer comm = file.ReadBytesAt(data + kFramesOffset, 4);
            ByteReader count(comm);
            frames = count.U32Be();
            if (!count.Ok())
                return true;
        }
        // A chunk of odd size is followed by a pad byte: size 5 moves the offset on by 8 + 5 + 1 =
        // 14.
        offset = data + size + size % 2;
    }
}

} // namespace tolvane
