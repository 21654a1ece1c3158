/*
 * Reads a finished MP4 file into memory, changes its movie box and writes the result to the test's
 * scratch folder. The two edit-list writers share one rebuild, which copies the file box by box
 * and asks a callback for each track's new list. Boxes there are put together from the inside out,
 * since a parent's header states the size of its finished children. The nesting writer instead
 * appends to the movie box and corrects its size in place.
 */
#include "tests/support/mp4_edits.h"

#include "tests/support/files.h"

namespace tolvane::test {
namespace {

// Calls `each` with the type and the whole of each box in `bytes`.
template <typename Each>
void ForEachBox(ByteSpan bytes, Each each)
{
    for (size_t at = 0; at + 8 <= bytes.size();) {
        const size_t size =
            size_t(bytes[at]) << 24 | size_t(bytes[at + 1]) << 16 | size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        // The walk ends without an error at a size that cannot hold the box's own header or that
        // reaches past the data, and nothing from there on is passed to `each`. This includes 0
        // and 1, to which the format gives special meanings.
        if (size < 8 || size > bytes.size() - at)
            return;
        each(AsText(bytes.subspan(at + 4, 4)), bytes.subspan(at, size));
        at += size;
    }
}

} // namespace

void PutU32(LByteBuffer& to, uint32_t value)
{
    // The most significant byte goes first: 0x10000 becomes 00 01 00 00.
    for (int shift = 24; shift >= 0; shift -= 8)
        to.push_back(uint8_t(value >> shift));
}

void PutBox(LByteBuffer& to, std::string_view type, ByteSpan payload)
{
    // The stated size includes the 8 bytes of the header, so a payload of 4 bytes gives 12.
    PutU32(to, uint32_t(8 + payload.size()));
    to.insert(to.end(), type.begin(), type.end());
    to.insert(to.end(), payload.begin(), payload.end());
}

LByteBuffer MakeEditList(int count, uint32_t durationMs, uint32_t lastMs)
{
    LByteBuffer list;
    PutU32(list, 0); // version and flags
    // The last edit is counted too: a count of 2 gives 3 entries of 12 bytes after the 8 bytes in
    // front, 44 in all.
    PutU32(list, uint32_t(count + 1));
    for (int edit = 0; edit <= count; ++edit) {
        PutU32(list, edit == count ? lastMs : durationMs);
        PutU32(list, 0);       // media time
        PutU32(list, 0x10000); // rate 1.0
    }
    return list;
}

namespace {

// Writes the file again with each track's edit list made by `edit` from its own, which is empty where it has none.
template <typename Edit>
std::string WriteWithEdits(const std::string& madePath, std::string_view name, Edit edit)
{
    const LByteBuffer made = ReadBytes(madePath);

    LByteBuffer file;
    ForEachBox(made, [&](std::string_view type, ByteSpan box) {
        // The `, void()` drops the iterator that insert returns, so that both ways out of the
        // lambda return nothing.
        if (type != "moov")
            return file.insert(file.end(), box.begin(), box.end()), void();
        LByteBuffer movie;
        ForEachBox(box.subspan(8), [&](std::string_view childType, ByteSpan child) {
            if (childType != "trak")
                return movie.insert(movie.end(), child.begin(), child.end()), void();
            ByteSpan own;
            ForEachBox(child.subspan(8), [&](std::string_view part, ByteSpan bytes) {
                // This relies on "elst" being the first child of "edts". The span points into
                // `made`, which outlives the callback.
                if (part == "edts" && bytes.size() > 16)
                    own = bytes.subspan(16); // past the headers of "edts" and "elst"
            });
            LByteBuffer edits;
            PutBox(edits, "elst", edit(own));
            LByteBuffer track;
            ForEachBox(child.subspan(8), [&](std::string_view part, ByteSpan bytes) {
                // The new list goes right before "mdia" whether or not the track had one, and the
                // old "edts" is left out below.
                if (part == "mdia")
                    PutBox(track, "edts", edits);
                if (part != "edts")
                    track.insert(track.end(), bytes.begin(), bytes.end());
            });
            PutBox(movie, "trak", track);
        });
        PutBox(file, "moov", movie);
    });
    return WriteTestFile(name, file);
}

} // namespace

std::string WriteWithEditList(const std::string& madePath, ByteSpan editList, std::string_view name)
{
    return WriteWithEdits(madePath, name, [&](ByteSpan) { return LByteBuffer(editList.begin(), editList.end()); });
}

std::string WriteWithEmptyEditsInFront(const std::string& madePath, int count, std::string_view name)
{
    return WriteWithEdits(madePath, name, [&](ByteSpan own) {
        // Bytes 4 to 7 hold the number of the track's own edits. With 1 there and a count of 3,
        // the new list states 4; a missing list adds none.
        const uint32_t ownCount =
            own.size() >= 8 ? uint32_t(own[4]) << 24 | uint32_t(own[5]) << 16 | uint32_t(own[6]) << 8 | own[7] : 0;
        LByteBuffer list;
        PutU32(list, 0); // version and flags
        PutU32(list, uint32_t(count) + ownCount);
        for (int edit = 0; edit < count; ++edit) {
            PutU32(list, 0);          // duration
            PutU32(list, 0xFFFFFFFF); // no media
            PutU32(list, 0x10000);    // rate 1.0
        }
        if (own.size() >= 8)
            list.insert(list.end(), own.begin() + 8, own.end());
        return list;
    });
}

std::string WriteWithNestedBoxes(const std::string& madePath, std::string_view name, int depth, std::string_view type,
                                 bool innermostReachesPast)
{
    LByteBuffer file = ReadBytes(madePath);
    // The file's size stands for "not found". A movie box that does not end the file leaves it so,
    // and the result is then an empty path with nothing written.
    size_t movieAt = file.size();
    ForEachBox(file, [&](std::string_view boxType, ByteSpan box) {
        if (boxType == "moov" && box.data() + box.size() == file.data() + file.size())
            movieAt = size_t(box.data() - file.data());
    });
    if (movieAt == file.size())
        return {};
    LByteBuffer nest;
    for (int level = 0; level < depth; ++level) {
        const bool reachesPast = innermostReachesPast && level == depth - 1;
        // Each box counts itself and all those inside it: a depth of 3 gives 24, 16 and 8, or 24,
        // 16 and 16 when the innermost reaches past.
        PutU32(nest, uint32_t(8 * (depth - level) + (reachesPast ? 8 : 0)));
        nest.insert(nest.end(), type.begin(), type.end());
    }
    // The movie box grows by the true length of the nest, without the excess that the innermost
    // may state: 1000 bytes with a depth of 3 become 1024.
    const uint32_t movieSize = uint32_t(file.size() - movieAt + uint64_t(8) * uint64_t(depth));
    for (int byte = 0; byte < 4; ++byte)
        file[movieAt + size_t(byte)] = uint8_t(movieSize >> (24 - 8 * byte));
    file.insert(file.end(), nest.begin(), nest.end());
    return WriteTestFile(name, file);
}

} // namespace tolvane::test
