// Whether a sound file of a kind that FFmpeg reads holds all the bytes that its header states for its sound: the
// demultiplexers read such a file to its end without a word, as if it were whole.
#pragma once

#include "base/file.h"

#include <string_view>

namespace tolvane {

// By the name of FFmpeg's demultiplexer: the chunks of CAF ("caf"), the form and the chunks of IFF, as 8SVX has them
// ("iff"), the frames that the header of AVR counts ("avr"), the samples of a WAVE form ("wav", "w64"), those that
// the header of sox's own format counts ("sox"), and the blocks of a Creative Voice file ("voc").
bool IsSoundFileCut(LBufferedFileReader& file, std::string_view container);

// Whether the file begins as CAF does, and one of its chunks reaches past its end. FFmpeg cannot open one that has
// lost the table of its packets, which follows its sound.
bool IsCutCafFile(LBufferedFileReader& file);

} // namespace tolvane
