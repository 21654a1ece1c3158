// Lossless sound files that are damaged as broken downloads and failing disks leave them, each with the command by
// which the programs of its own format find the fault.
#pragma once

#include "base/text.h"

#include <vector>

namespace tolvane::test {

struct DamagedSoundFile {
    std::string path;
    std::string whole; // the file before it was damaged
    LStringList judge; // fails, or tells of an early end of file ("EOF")
};

// Six seconds of stereo pink noise in each format and container, in this test's scratch folder: with one byte
// changed, with a block of noise written over its middle, cut at half, near its end or near its start, with a block
// taken from another encoding or its first block gone, with the digest of its samples, the mark of its format or its
// sample rate changed.
std::vector<DamagedSoundFile> MakeDamagedLosslessFiles();

} // namespace tolvane::test
