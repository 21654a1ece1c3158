// A sound writer that takes everything and keeps nothing, for runs whose sound is pulled but not looked at.
#pragma once

#include "audio/writers/sound_writer.h"

namespace tolvane::test {

class DiscardingSoundWriter final : public LSoundWriterBase {
public:
    using LSoundWriterBase::LSoundWriterBase;

private:
    bool WriteBlock(const float*, int64_t) override { return true; }
};

inline LSoundWriter MakeDiscardingSoundWriter(int sampleRate, int channels)
{
    return LSoundWriter::Make<DiscardingSoundWriter>(sampleRate, channels);
}

} // namespace tolvane::test
