// WavPack files, read by the format's own library: beside a hybrid file it reads the correction file, which makes its
// sound whole, and it checks each block's CRC and checksum.
#pragma once

#include "audio/sources/sound_source.h"

#include <string>

namespace tolvane {

// NothingOpened when the file is no WavPack file. Opening decodes the whole file once: a block that fails its checks,
// samples that the MD5 that the file states does not match, more samples than the file counts, or a first block that
// does not begin at the first sample leave the source Corrupt at once; a file that gives fewer samples than it counts
// is as long as the sound that it holds, and reading that to its end leaves the source Corrupt. A hybrid file whose
// correction file is missing, or is not a regular file, gives its lossy part, and answers SoundQuery::LossyPartOnly
// with 1.
LSoundSource OpenWavPackFile(const std::string& path);

// For a hybrid file that was found damaged: its correction file, where the hybrid file reads whole without it, and so
// is not what is damaged. Empty otherwise.
std::string FindDamagedCorrectionFile(const std::string& path);

} // namespace tolvane
