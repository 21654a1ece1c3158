// Remixes sound from one arrangement of loudspeakers to another. Layouts are named by their index in a table of 27.
#pragma once

#include "audio/sources/sound_source.h"

namespace tolvane {

// The masks are FFmpeg's. These give -1 and 0 for what is not in the table.
int ChannelLayoutToIndex(uint64_t mask);
uint64_t ChannelLayoutFromIndex(int index);

// The usual layout for that many channels, or -1.
int DefaultChannelLayoutIndex(int channels);

// The source with that many channels, in their usual layout. Where a layout is not known, or `sourceLayout` does not
// fit the source, LChannelConvertEffect does the work.
LSoundSource MakeChannelLayoutConverter(const LSoundSource& source, int sourceLayout, int channels);

} // namespace tolvane
