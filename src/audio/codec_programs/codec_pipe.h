// A codec program between two pipes. Whatever it puts out is collected while we write to it or wait for it, so
// neither side can block the other.
#pragma once

#include "base/process.h"

#include <bit>

namespace tolvane {

class CodecPipe {
public:
    enum class Wait { No, Yes };

    // Runs the component's program. Failed from the start when that is not installed.
    CodecPipe(std::string_view component, LStringList arguments);

    // True once the program could not be written to, has broken the framing, or has ended badly.
    bool IsFailed() const { return m_failed; }

    bool Write(ByteSpan bytes);

    // Ends the program's input and waits for it to end. Its output can still be taken.
    bool Close();

    bool IsOutputEmpty() { return !Await(1, Wait::No); }

    // Exactly that many bytes, or none.
    LByteBuffer Take(size_t count, Wait wait);

    // The block behind a 32-bit length; empty when it is not there.
    std::optional<LByteBuffer> TakeBlock(std::endian lengthOrder, Wait wait);

private:
    bool Await(size_t count, Wait wait);
    void Receive();
    void Fail();

    std::optional<ChildProcess> m_child;
    LByteBuffer m_received;
    size_t m_taken = 0;
    bool m_failed = false;
};

// No packet, and no packet's samples, come near it.
inline constexpr size_t kMaxCodecBlockBytes = 1024 * 1024;

} // namespace tolvane
