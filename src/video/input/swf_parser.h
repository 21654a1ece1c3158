// Reads an uncompressed Flash movie (SWF File Format Specification, version 10) into its header and its tags.
#pragma once

#include "base/bytes.h"

#include <optional>

namespace tolvane {

enum class SwfTag : uint16_t {
    End = 0,
    ShowFrame = 1,
    PlaceObject = 4,
    RemoveObject = 5,
    DefineSound = 14,
    StartSound = 15,
    SoundStreamHead = 18,
    SoundStreamBlock = 19,
    PlaceObject2 = 26,
    RemoveObject2 = 28,
    DefineSprite = 39,
    SoundStreamHead2 = 45,
    PlaceObject3 = 70,
};

struct LSwfRecord {
    SwfTag tag = SwfTag::End;
    bool hasLongLength = false;
    int frameIndex = 0;
    ByteSpan body;                    // inside the bytes that were parsed
    std::vector<LSwfRecord> children; // of a sprite
};

struct SwfMovie {
    uint8_t version = 0;
    uint16_t frameRate = 0; // in 256ths
    uint16_t frameCount = 0;
    std::vector<LSwfRecord> records;

    int64_t GetDurationUs() const;
};

// Nothing unless every tag up to the end of the file is whole.
std::optional<SwfMovie> ParseSwf(ByteSpan file);

// Writes the tag as it was read, except that a sprite loses its sound. The program only reads SWF files; this is the
// format's own writer, kept beside the reader so that the two stay one description of the tags.
void WriteSwfRecord(ByteWriter& out, const LSwfRecord& record);

} // namespace tolvane
