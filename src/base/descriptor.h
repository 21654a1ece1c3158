// Ownership of a file descriptor, and transfers that do not stop half way.
#pragma once

#include "base/bytes.h"

#include <optional>
#include <string>
#include <utility>

namespace tolvane {

class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    Descriptor(Descriptor&& other) noexcept : m_descriptor(other.Release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    ~Descriptor() { Close(); }

    explicit operator bool() const { return m_descriptor >= 0; }
    int Get() const { return m_descriptor; }
    int Release() { return std::exchange(m_descriptor, -1); }

    // False when the system reports a failure, which may be that of an earlier write.
    bool Close();

private:
    int m_descriptor = -1;
};

// The number of bytes read, which is less than asked only at the end of the input. On failure errno tells why.
std::optional<size_t> ReadAll(int descriptor, MutableByteSpan buffer);
std::optional<size_t> ReadAllAt(int descriptor, uint64_t offset, MutableByteSpan buffer);

bool WriteAll(int descriptor, ByteSpan bytes);
bool WriteAllAt(int descriptor, uint64_t offset, ByteSpan bytes);

bool SetNonBlocking(int descriptor);

enum class LockKind { Shared, Exclusive };

// flock, tried until the time is up. The lock lasts until the descriptor is closed.
bool LockFileWithRetry(int descriptor, LockKind kind, int timeoutMs);

// What the system calls an errno value.
std::string SystemErrorText(int error);

} // namespace tolvane
