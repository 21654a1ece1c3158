// The program chain (PGC): the unit of an IFO file that plays cells and runs commands.
#pragma once

#include "authoring/dvd/disc_plan.h"
#include "base/bytes.h"

namespace tolvane::dvd {

struct DvdPgcData {
    const ChainCommands& commands;
    std::vector<Cell> cells; // each is a program of its own
    bool isStill = false;    // the last picture of each cell stays
    bool hasAudio = false;
    int subpictureCount = 0;
    bool hasLetterboxSubpicture = false; // in the stream that follows the one for a wide screen
};

void WritePgc(ByteWriter& out, const DvdPgcData& chain, const DvdPictureFormat& format);

} // namespace tolvane::dvd
